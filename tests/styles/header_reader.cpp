/*
 * Runs the header handlers on a live ReaderContext, answering locally everything the module asks
 * of its host. The HeaderReader constructor hangs the allocator, the request callback and the
 * string stream on the context; nextTag then finds tag lines and readHeader hands each one to its
 * handler until one fails, the flow starts or no tag is left. The context holds raw pointers to
 * members of its HeaderReader, so its blocks are released in the destructor body, while those
 * members still exist. The functions at the end copy out and compare the style records the
 * handlers leave.
 */
#include "header_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "api/lifecycle.h"
#include "header/colours.h"
#include "header/globals.h"
#include "header/header_pass.h"
#include "header/styles.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace awtest {

// ---- CountingAllocator ----------------------------------------------------------
void CountingAllocator::install(HostServices *services) {
    services->allocatorContext = this;
    services->allocate = allocate;
    services->release = release;
    services->reallocate = reallocate;
}

// A result of 0 stands both for a block that is not live and for a live one requested with size 0.
uint32_t CountingAllocator::sizeOf(const void *block) const {
    auto it = live_.find(block);
    return it == live_.end() ? 0 : it->second;
}

// Counts before deciding, so a refused call uses up its number too; release is not counted. The
// first call compares 1, so the default failAt_ of 0 refuses nothing. After failCall(3) only call
// 3 fails, and call 4 succeeds again.
bool CountingAllocator::refuseThisCall() { return ++calls_ == failAt_; }

void *CountingAllocator::allocate(void *self, uint32_t size) {
    auto *a = static_cast<CountingAllocator *>(self);
    if (a->refuseThisCall()) {
        return nullptr;
    }
    // malloc(0) may return null, which would look like a refusal, so an empty request gets one
    // byte while the map records the 0 asked for.
    void *block = std::malloc(size == 0 ? 1 : size);
    a->live_[block] = size;
    return block;
}

void CountingAllocator::release(void *self, void *block) {
    auto *a = static_cast<CountingAllocator *>(self);
    a->live_.erase(block);
    std::free(block);
}

void *CountingAllocator::reallocate(void *self, void *block, uint32_t newSize) {
    auto *a = static_cast<CountingAllocator *>(self);
    // Refusing before the map is touched leaves the old block live and owned by the caller, as a
    // failed realloc does.
    if (a->refuseThisCall()) {
        return nullptr;
    }
    // The old address leaves the map first because realloc may give it up. A null block erases
    // nothing, and realloc then acts as malloc.
    a->live_.erase(block);
    void *moved = std::realloc(block, newSize == 0 ? 1 : newSize);
    a->live_[moved] = newSize;
    return moved;
}

// ---- RecordingHost -----------------------------------------------------------------
int32_t RecordingHost::request(void *self, int32_t code, void *payload) {
    auto *h = static_cast<RecordingHost *>(self);
    switch (code) {
    case AW_REQUEST_FONT: {
        const auto *font = static_cast<const FontDescription *>(payload);
        // The bound lets a name that fills its array without a terminating null be read without
        // running past it.
        std::string name(font->name, strnlen(font->name, sizeof font->name));
        if (h->refusedFonts.count(name) != 0) {
            return 0;
        }
        h->fonts.push_back(name);
        // A refused font is not recorded and uses up no handle, so the next accepted one takes the
        // number it would have had. A name requested twice is recorded twice, under two handles.
        return static_cast<int32_t>(h->fonts.size());
    }
    case AW_REQUEST_BORDER:
        h->borders.push_back(*static_cast<const BorderDescription *>(payload));
        return kBorderBase + static_cast<int32_t>(h->borders.size()) - 1;
    case AW_REQUEST_SHADING:
        h->shadings.push_back(*static_cast<const ShadingDescription *>(payload));
        return kShadingBase + static_cast<int32_t>(h->shadings.size()) - 1;
    default: return 0;
    }
}

// ---- StringStream ------------------------------------------------------------------
namespace {

StringStream *self(InputStream *s) { return static_cast<StringStream *>(s->reserved0[0]); }

int32_t streamRead(InputStream *s, void *buffer, int32_t count) {
    StringStream *st = self(s);
    // Both tests must precede the minimum below: a negative count would turn huge as size_t, and a
    // position past the end would wrap the subtraction.
    if (st->position >= st->data.size() || count <= 0) {
        return 0;
    }
    // With 10 bytes left, a chunk of 4 and a count of 100, successive reads deliver 4, 4 and 2
    // bytes, then 0.
    size_t n = std::min({static_cast<size_t>(count), st->chunk, st->data.size() - st->position});
    std::memcpy(buffer, st->data.data() + st->position, n);
    st->position += n;
    return static_cast<int32_t>(n);
}

// The third argument is ignored, so offsets count from the start of the data. The offset just past
// the last byte is accepted; a rejected one leaves the position alone.
int32_t streamSeek(InputStream *s, int32_t offset, int32_t) {
    StringStream *st = self(s);
    if (offset < 0 || static_cast<size_t>(offset) > st->data.size()) {
        return -1;
    }
    st->position = static_cast<size_t>(offset);
    return 0;
}

int32_t streamTell(InputStream *s) { return static_cast<int32_t>(self(s)->position); }

} // namespace

// The slot holds this object's own address, so a copied or moved StringStream would still lead its
// callbacks to the old one.
StringStream::StringStream() : base{} {
    base.reserved0[0] = this; // the module never looks at the reserved slots
    base.read = streamRead;
    base.seek = streamSeek;
    base.tell = streamTell;
}

// ---- HeaderReader ------------------------------------------------------------------
HeaderReader::HeaderReader(std::string document, size_t chunk) {
    stream_.data = std::move(document);
    // A chunk of 0 would make streamRead return 0 with data still unread, which reads as the end
    // of the input.
    stream_.chunk = chunk == 0 ? 1 : chunk;
    allocator.install(&services_);

    // Zeroed memory, so fields not set below start as 0 or null.
    ctx_ = static_cast<ReaderContext *>(std::calloc(1, sizeof(ReaderContext)));
    ctx_->hostHandle = &host;
    ctx_->hostRequest = RecordingHost::request;
    ctx_->hostServices = &services_;
    ctx_->inputStream = &stream_.base;
    ctx_->documentSize = static_cast<int32_t>(stream_.data.size());
    aw::resetInputWindow(ctx_);
    ctx_->reading.parseState = aw::kRunning;
    if (aw::initialiseContext(ctx_) == 0) {
        std::abort();
    }
}

HeaderReader::~HeaderReader() {
    // The context itself came from calloc, not from the allocator, so it is freed separately and
    // never shows in liveBlocks. A test may have called releaseBlocks already, which makes this a
    // second release of the same context.
    releaseBlocks();
    std::free(ctx_);
}

void HeaderReader::releaseBlocks() { aw::releaseContextMemory(ctx_); }

// The state is tested again on each round, so a stop while lines are being skipped ends the
// search. A stopped parse and exhausted input both come back as kTagNone.
int32_t HeaderReader::nextTag() {
    for (;;) {
        if (ctx_->reading.parseState != aw::kRunning) {
            return aw::kTagNone;
        }
        int32_t keywordEnd = 0;
        int32_t tag = aw::matchTag(ctx_, &keywordEnd);
        if (tag != aw::kTagNone) {
            ctx_->readPos = keywordEnd;
            return tag;
        }
        int32_t next = aw::skipLine(ctx_, ctx_->readPos);
        if (next == aw::kNoPosition) {
            return aw::kTagNone;
        }
        ctx_->readPos = next;
    }
}

// Running out of tags counts as success, so an empty document gives 1. After start_flow, readPos
// stands just past that keyword.
int32_t HeaderReader::readHeader() {
    for (;;) {
        int32_t tag = nextTag();
        if (tag == aw::kTagNone || tag == aw::kTagStartFlow) {
            return 1;
        }
        aw::TagResult result;
        switch (tag) {
        case aw::kTagColor: result = aw::readColourDefinition(ctx_); break;
        case aw::kTagGlobals: result = aw::readGlobals(ctx_); break;
        case aw::kTagStartStyles: result = aw::startStyles(ctx_); break;
        case aw::kTagStyle: result = aw::readStyleDefinition(ctx_); break;
        default: result = aw::skipHandler(ctx_); break;
        }
        if (result == aw::TagResult::Failed) {
            return 0;
        }
    }
}

// The records are copied, so the result does not depend on the context's array staying in place.
// With a count of 0 the array is not touched.
std::vector<aw::StyleRecord> styleSheet(ReaderContext *ctx) {
    std::vector<aw::StyleRecord> sheet;
    for (int32_t i = 0; i < ctx->styleCount; ++i) {
        sheet.push_back(ctx->styles[i]);
    }
    return sheet;
}

// Tab counts are compared before the loop, so one bound serves both records. Comparing raw bytes
// instead would also take in padding and unused tab slots, which may differ between equal styles.
bool sameStyle(const aw::StyleRecord &a, const aw::StyleRecord &b) {
    if (std::strcmp(a.name, b.name) != 0 || std::strcmp(a.face, b.face) != 0 || a.fontHandle != b.fontHandle ||
        a.fontSize != b.fontSize || a.charFlags != b.charFlags || a.alignment != b.alignment ||
        a.leftIndent != b.leftIndent || a.rightIndent != b.rightIndent || a.firstIndent != b.firstIndent ||
        a.spaceBefore != b.spaceBefore || a.spaceAfter != b.spaceAfter || a.lineSpacing != b.lineSpacing ||
        a.indentToLevel != b.indentToLevel || a.borderHandle != b.borderHandle || a.shadingHandle != b.shadingHandle ||
        a.tabs.count != b.tabs.count) {
        return false;
    }
    for (int32_t i = 0; i < a.tabs.count; ++i) {
        if (a.tabs.positions[i] != b.tabs.positions[i] || a.tabs.kinds[i] != b.tabs.kinds[i] ||
            a.tabs.leaders[i] != b.tabs.leaders[i]) {
            return false;
        }
    }
    return true;
}

} // namespace awtest
