#include "reader_session.h"

#include <cstdlib>
#include <string_view>

namespace awconvert {

namespace {

constexpr std::string_view kMissingFilePrefix = "Unable to retrieve the file: ";

// The reader's blocks come from the C allocator: awconvert has no use for
// the host kit's accounting, and moving every grown block costs time.
void *allocateBlock(void *, uint32_t size) { return std::malloc(size == 0 ? 1 : size); }
void releaseBlock(void *, void *block) { std::free(block); }
void *reallocateBlock(void *, void *block, uint32_t newSize) { return std::realloc(block, newSize == 0 ? 1 : newSize); }

} // namespace

ReaderSession::ReaderSession() : services_(nullptr, &window_, &jumps_) {
    HostServices *services = services_.get();
    services->allocatorContext = this;
    services->allocate = allocateBlock;
    services->release = releaseBlock;
    services->reallocate = reallocateBlock;
    awGetReaderInterface(&reader_);
}

ReaderSession::~ReaderSession() { close(); }

void ReaderSession::close() {
    if (context_ != nullptr) {
        reader_.freeContext(context_);
        context_ = nullptr;
    }
}

int32_t ReaderSession::open(InputStream *stream, int32_t size, const std::string &folder) {
    window_.setFolderAnswer(folder);
    int32_t flag = 0;
    context_ = reader_.allocateContext(requests_.handle(), HostRequests::callback(), &flag, services_.get(), 0);
    if (context_ == nullptr) {
        return AW_FAILED;
    }
    return reader_.initDoc(context_, nullptr, size, stream);
}

FillReport ReaderSession::fill(uint8_t *buffer) {
    FillReport report;
    report.result = reader_.fillBuffer(context_, buffer, &report.size, &report.percent, nullptr);
    return report;
}

int32_t ReaderSession::openStream(int32_t kind, int32_t number) { return reader_.openStream(context_, kind, number); }

int32_t ReaderSession::closeStream(int32_t kind) { return reader_.closeStream(context_, kind); }

// The reader carries out a link by handing its targets to the host: the
// jump target to the jump entry, the file to the window (or, for a file
// that does not exist, a message box).  Both only record.
LinkTargets ReaderSession::activate(int32_t number) {
    jumps_.clear();
    window_.clear();
    reader_.hotspotHit(context_, number, nullptr);
    LinkTargets link;
    link.number = number;
    if (!jumps_.targets().empty()) {
        link.jump = jumps_.targets().front();
    }
    std::vector<std::string> opened = window_.openedFiles();
    if (!opened.empty()) {
        link.file = opened.front();
    }
    for (const awhost::MessageBoxCall &box : window_.messageBoxes()) {
        link.notes.push_back(box.text);
        if (std::string_view(box.text).starts_with(kMissingFilePrefix) && link.file.empty()) {
            link.file = box.text.substr(kMissingFilePrefix.size());
            link.fileMissing = true;
        }
    }
    jumps_.clear();
    window_.clear();
    return link;
}

} // namespace awconvert
