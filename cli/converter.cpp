#include "converter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <sys/stat.h>

#include "file_stream.h"
#include "session.h"

namespace awconvert {

namespace {

constexpr std::string_view kMissingFilePrefix = "Unable to retrieve the file: ";
constexpr std::string_view kSeparator = "--------------------";
constexpr size_t kHeadBytes = 64;
constexpr size_t kTailBytes = 512;
constexpr int32_t kLinkLimit = 1 << 20;
constexpr int32_t kPageSizeLineKind = 2;

std::string stemOf(const std::string &path) {
    std::string stem = std::filesystem::path(path).stem().string();
    return stem.empty() ? "document" : stem;
}

// ---- Checks made before the reader sees the document ------------------------

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A document begins with its start line.
std::string checkStartLine(std::string_view head) {
    size_t at = 0;
    while (at < head.size() && isBlank(head[at])) {
        ++at;
    }
    std::string_view rest = head.substr(at);
    if (rest.starts_with("*BEGIN") || rest.starts_with("*START")) {
        return {};
    }
    return "not a document of this format: it does not begin with a *BEGIN or *START line";
}

// ... and ends with its "*END" line; a document cut short anywhere lacks it.
std::string checkEndLine(std::string_view tail) {
    size_t end = tail.size();
    while (end > 0 && (isBlank(tail[end - 1]) || tail[end - 1] == '\0')) {
        --end;
    }
    std::string_view body = tail.substr(0, end);
    size_t lineStart = body.rfind('\n');
    std::string_view last = lineStart == std::string_view::npos ? body : body.substr(lineStart + 1);
    if (last.starts_with("*END")) {
        return {};
    }
    return "truncated: the document does not end with its *END line";
}

// ---- One document through the interface -------------------------------------

struct FillOutcome {
    std::vector<uint8_t> bytes;
    std::vector<FillCall> calls;
    std::string error;
};

class DocumentReader {
public:
    DocumentReader(const ConvertOptions &options, ConvertedDocument &document)
        : options_(options), document_(document) {}

    // The whole conversion once the stream is ready; an error text or empty.
    // folder: where the document lies, the answer to the window's folder query.
    std::string run(InputStream *stream, int32_t size, awhost::FileStream *file, const std::string &folder) {
        file_ = file;
        session_.window.setFolderAnswer(folder);
        int32_t opened = session_.open(stream, size);
        if (opened != AW_OK && file_ != nullptr && !file_->error().empty()) {
            return "read failure while opening (awInitDoc result " + std::to_string(opened) + "): " + file_->error();
        }
        if (opened == AW_FAILED) {
            return "not a document of this format (awInitDoc result 6)";
        }
        if (opened != AW_OK) {
            return "the input cannot report its position (awInitDoc result " + std::to_string(opened) + ")";
        }
        limit_ = fillCallLimit(size);

        FillOutcome main = readMainFlow();
        if (!main.error.empty()) {
            return main.error;
        }
        document_.main = decode(main.bytes);
        document_.appendixStart = findAppendix(document_.main, main.calls);

        readHeaderFooterBlocks();
        learnLinkTargets();
        if (options_.readGraphics) {
            readGraphics();
        }
        keepRegistrations();
        session_.close();
        return {};
    }

private:
    FillOutcome readMainFlow() {
        FillOutcome out;
        for (int call = 1;; ++call) {
            if (call > limit_) {
                out.error = "the reader did not finish within " + std::to_string(limit_) + " fill calls";
                return out;
            }
            awhost::FillResult fill = session_.fill();
            if (!fill.clean()) {
                out.error = "the reader wrote outside the bytes it reported (fill call " + std::to_string(call) + ")";
                return out;
            }
            out.calls.push_back({out.bytes.size(), fill.size, fill.percent});
            out.bytes.insert(out.bytes.end(), fill.bytes.begin(), fill.bytes.end());
            if (fill.result != AW_OK) {
                std::string where = " at fill call " + std::to_string(call) + " (awFillBuffer result " +
                                    std::to_string(fill.result) + ")";
                bool readFailed = file_ != nullptr && !file_->error().empty();
                out.error = readFailed ? "read failure" + where + ": " + file_->error() : "the reader failed" + where;
                return out;
            }
            if (fill.size == 0) {
                return out;
            }
        }
    }

    static RecordStream decode(const std::vector<uint8_t> &bytes) {
        awhost::Decoded decoded = awhost::decodeRecords(bytes);
        RecordStream stream;
        stream.records = std::move(decoded.records);
        stream.problems = std::move(decoded.problems);
        stream.bytes = bytes.size();
        return stream;
    }

    // Every block number an announcement named, with the kind it was named
    // as (0 header, 1 footer).
    void readHeaderFooterBlocks() {
        std::map<int32_t, int32_t> wanted;
        for (const awhost::Record &record : document_.main.records) {
            if (const auto *hf = record.get<awhost::HeaderFooter>()) {
                if (hf->headerBlock >= 0) {
                    wanted.emplace(hf->headerBlock, 0);
                }
                if (hf->footerBlock >= 0) {
                    wanted.emplace(hf->footerBlock, 1);
                }
            }
        }
        awhost::ReadRule rule;
        rule.maxCalls = limit_;
        for (const auto &[number, kind] : wanted) {
            awhost::StreamRead read = session_.readStream(kind, number, rule);
            std::string which = "header/footer block " + std::to_string(number);
            if (read.openResult != AW_OK) {
                document_.warnings.push_back(which + " could not be opened (awOpenStream result " +
                                             std::to_string(read.openResult) + ")");
                continue;
            }
            if (read.read.failed() || !read.read.clean()) {
                document_.warnings.push_back(which + " could not be read to its end");
                continue;
            }
            if (read.read.lastPercent() != 100) {
                document_.warnings.push_back(which + " did not end within " + std::to_string(limit_) + " fill calls");
                continue;
            }
            if (read.closeResult != AW_OK) {
                document_.warnings.push_back(which + " could not be closed (awCloseStream result " +
                                             std::to_string(read.closeResult) + ")");
            }
            document_.blocks.emplace(number, decode(read.read.bytes));
        }
    }

    int32_t highestLinkNumber() const {
        int32_t highest = 0;
        auto scan = [&highest](const RecordStream &stream) {
            for (const awhost::Record &record : stream.records) {
                if (const auto *link = record.get<awhost::Hyperlink>(); link != nullptr && link->isStart) {
                    highest = std::max(highest, link->number);
                }
            }
        };
        scan(document_.main);
        for (const auto &[number, block] : document_.blocks) {
            scan(block);
        }
        return std::min(highest, kLinkLimit);
    }

    // The reader carries out a link by handing its targets to the host: the
    // jump target to the jump entry, the file to the window (or, for a file
    // that does not exist, a message box).  Both only record.
    void learnLinkTargets() {
        int32_t count = highestLinkNumber();
        for (int32_t number = 1; number <= count; ++number) {
            session_.jumps.clear();
            session_.window.clear();
            session_.hotspot(number);
            LinkTargets link;
            link.number = number;
            if (!session_.jumps.targets().empty()) {
                link.jump = session_.jumps.targets().front();
            }
            std::vector<std::string> opened = session_.window.openedFiles();
            if (!opened.empty()) {
                link.file = opened.front();
            }
            for (const awhost::MessageBoxCall &box : session_.window.messageBoxes()) {
                link.notes.push_back(box.text);
                if (std::string_view(box.text).starts_with(kMissingFilePrefix) && link.file.empty()) {
                    link.file = box.text.substr(kMissingFilePrefix.size());
                    link.fileMissing = true;
                }
            }
            document_.links.push_back(std::move(link));
        }
        session_.jumps.clear();
        session_.window.clear();
    }

    void readGraphics() {
        std::set<std::string> seen;
        auto scan = [&](const RecordStream &stream) {
            for (const awhost::Record &record : stream.records) {
                const auto *picture = record.get<awhost::Picture>();
                if (picture != nullptr && picture->flag == 2 && seen.insert(picture->name).second) {
                    document_.graphics.push_back(readGraphic(picture->name));
                }
            }
        };
        scan(document_.main);
        for (const auto &[number, block] : document_.blocks) {
            scan(block);
        }
    }

    EmbeddedGraphic readGraphic(const std::string &name) {
        EmbeddedGraphic graphic;
        graphic.name = name;
        std::optional<GraphicsSubStream> object = session_.registry.makeSubStream(graphic.name.c_str(), session_.context());
        if (!object || object->open == nullptr || object->read == nullptr || object->close == nullptr) {
            return graphic;
        }
        if (object->open(&*object) != 1) {
            return graphic;
        }
        // An object lies within the document, so it can never be larger.
        std::vector<uint8_t> buffer(64 * 1024);
        bool ended = false;
        while (static_cast<int64_t>(graphic.bytes.size()) <= document_.inputBytes) {
            int32_t got = object->read(&*object, buffer.data(), static_cast<int32_t>(buffer.size()));
            if (got <= 0) {
                ended = got == 0;
                break;
            }
            graphic.bytes.insert(graphic.bytes.end(), buffer.begin(), buffer.begin() + std::min<int32_t>(got, static_cast<int32_t>(buffer.size())));
        }
        if (ended && object->filterLine != nullptr) {
            graphic.bytes = filterLines(*object, graphic.bytes);
        }
        object->close(&*object);
        graphic.readable = ended;
        return graphic;
    }

    // Offers every line to the sub-stream's line filter, which puts the
    // picture's own size into the graphics' page-size line.
    static std::vector<uint8_t> filterLines(GraphicsSubStream &object, const std::vector<uint8_t> &bytes) {
        std::vector<uint8_t> out;
        out.reserve(bytes.size());
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = start;
            while (end < bytes.size() && bytes[end] != '\n') {
                ++end;
            }
            std::vector<char> line(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(end));
            bool hasNul = std::find(line.begin(), line.end(), '\0') != line.end();
            if (!hasNul) {
                line.push_back('\0');
                object.filterLine(&object, line.data(), kPageSizeLineKind);
                line.resize(std::strlen(line.data()));
            }
            out.insert(out.end(), line.begin(), line.end());
            if (end < bytes.size()) {
                out.push_back('\n');
            }
            start = end + 1;
        }
        return out;
    }

    void keepRegistrations() {
        const awhost::Registry &registry = session_.registry;
        document_.fonts = registry.fonts();
        for (size_t i = 0; i < registry.shadings().size(); ++i) {
            document_.shadings.emplace(awhost::Registry::kShadingHandleBase + static_cast<int32_t>(i), registry.shadings()[i]);
        }
        for (size_t i = 0; i < registry.borders().size(); ++i) {
            document_.borders.emplace(awhost::Registry::kBorderHandleBase + static_cast<int32_t>(i), registry.borders()[i]);
        }
    }

    const ConvertOptions &options_;
    ConvertedDocument &document_;
    awhost::Session session_;
    awhost::FileStream *file_ = nullptr;
    int limit_ = 0;
};

ConvertResult failure(std::string reason) {
    ConvertResult result;
    result.error = std::move(reason);
    return result;
}

// Reads count bytes at offset; fewer at the end of the file.
std::string readAt(awhost::FileStream &file, int32_t offset, size_t count) {
    std::string bytes(count, '\0');
    size_t done = 0;
    if (file.seek(offset, 0) != 0) {
        return {};
    }
    while (done < count) {
        int32_t got = file.read(bytes.data() + done, static_cast<int32_t>(count - done));
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

int fillCallLimit(int64_t documentSize) {
    // A fill call writes at least 3072 bytes until the flow ends, and no
    // construct makes the output many times larger than its markup.
    int64_t limit = 256 + documentSize / 64;
    return static_cast<int>(std::min<int64_t>(limit, 1 << 26));
}

std::optional<size_t> findAppendix(const RecordStream &stream, const std::vector<FillCall> &calls) {
    auto hundred = std::find_if(calls.begin(), calls.end(), [](const FillCall &c) { return c.percent == 100; });
    if (hundred == calls.end()) {
        return std::nullopt;
    }
    const auto &records = stream.records;
    auto isEnd = [&](size_t i) { return records[i].is<awhost::ParagraphEnd>(); };
    for (size_t i = 0; i + 3 < records.size(); ++i) {
        if (records[i].offset < hundred->firstByte) {
            continue;
        }
        const auto *run = records[i + 2].get<awhost::TextRun>();
        if (isEnd(i) && isEnd(i + 1) && run != nullptr && run->text == kSeparator && isEnd(i + 3)) {
            return i;
        }
    }
    return std::nullopt;
}

ConvertResult convertFile(const std::string &path, const ConvertOptions &options) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return failure(std::string("cannot open: ") + std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return failure("not a regular file (a directory)");
    }
    if (!S_ISREG(info.st_mode)) {
        return failure("not a regular file");
    }
    if (info.st_size == 0) {
        return failure("empty");
    }
    awhost::FileStream file;
    if (!file.open(path)) {
        return failure(file.error());
    }
    if (file.size() == 0) {
        return failure("empty");
    }
    std::string head = readAt(file, 0, kHeadBytes);
    int32_t tailStart = file.size() > static_cast<int32_t>(kTailBytes) ? file.size() - static_cast<int32_t>(kTailBytes) : 0;
    std::string tail = readAt(file, tailStart, kTailBytes);
    if (head.empty() || file.seek(0, 0) != 0) {
        return failure("cannot read: " + file.error());
    }
    if (std::string problem = checkStartLine(head); !problem.empty()) {
        return failure(problem);
    }
    if (std::string problem = checkEndLine(tail); !problem.empty()) {
        return failure(problem);
    }

    ConvertResult result;
    result.document.emplace();
    ConvertedDocument &document = *result.document;
    document.displayName = path;
    document.stem = stemOf(path);
    document.inputBytes = file.size();
    DocumentReader reader(options, document);
    std::error_code ignored;
    std::string folder = std::filesystem::absolute(path, ignored).parent_path().string();
    if (std::string problem = reader.run(file.stream(), file.size(), &file, folder); !problem.empty()) {
        return failure(problem);
    }
    return result;
}

ConvertResult convertBytes(const std::string &bytes, const std::string &displayName, const ConvertOptions &options) {
    if (bytes.empty()) {
        return failure("empty");
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return failure("too large: documents must be smaller than 2 GiB");
    }
    if (std::string problem = checkStartLine(std::string_view(bytes).substr(0, kHeadBytes)); !problem.empty()) {
        return failure(problem);
    }
    std::string_view tail = bytes.size() > kTailBytes ? std::string_view(bytes).substr(bytes.size() - kTailBytes) : bytes;
    if (std::string problem = checkEndLine(tail); !problem.empty()) {
        return failure(problem);
    }
    awhost::MemoryStream stream(bytes);
    ConvertResult result;
    result.document.emplace();
    ConvertedDocument &document = *result.document;
    document.displayName = displayName;
    document.stem = "stdin";
    document.inputBytes = static_cast<int64_t>(bytes.size());
    DocumentReader reader(options, document);
    std::error_code ignored;
    std::string folder = std::filesystem::current_path(ignored).string();
    if (std::string problem = reader.run(stream.stream(), stream.size(), nullptr, folder); !problem.empty()) {
        return failure(problem);
    }
    return result;
}

} // namespace awconvert
