/*
 * Pulls an embedded graphic out of its sub-stream in chunks and writes it to a sink, and settles
 * the file names such graphics get. The bytes go through a line filter if the sub-stream has one,
 * else straight through, and the count of bytes written comes back with the result. Naming reduces
 * stems and names to plain ASCII, then compares stems without regard to case so that documents
 * sharing a directory do not overwrite each other. The list of extracted paths owns its files and
 * deletes them unless told to keep them.
 */
#include "graphic_extraction.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>
#include <vector>

namespace awconvert {

namespace {

constexpr int32_t kPageSizeLineKind = 2;
constexpr size_t kReadChunk = 64 * 1024;
// A line this long is no page-size line: it goes out as it stands, so that
// a graphic without line feeds is not held whole.
constexpr size_t kLongestFilteredLine = 64 * 1024;

// Splits the bytes into lines and offers each whole line without a NUL to
// the filter; a line feed ends a line, the last line may lack one.
class LineFilter {
public:
    LineFilter(GraphicsSubStream &object, ByteSink &out) : object_(object), out_(out) {}

    // A line may span several calls: its start waits in line_ until a later chunk brings the line
    // feed.
    void take(const char *bytes, size_t n) {
        while (n > 0) {
            const void *feed = std::memchr(bytes, '\n', n);
            size_t part = feed == nullptr ? n : static_cast<size_t>(static_cast<const char *>(feed) - bytes);
            add(bytes, part);
            if (feed == nullptr) {
                return;
            }
            endLine(true);
            bytes += part + 1;
            n -= part + 1;
        }
    }

    // Sends out a last line that had no line feed, adding none; after input that ended in one
    // there is nothing left to do.
    void finish() {
        if (!line_.empty() || passing_) {
            endLine(false);
        }
    }

    uint64_t written() const { return written_; }

private:
    void add(const char *bytes, size_t n) {
        if (passing_) {
            emit(std::string_view(bytes, n));
            return;
        }
        line_.append(bytes, n);
        // The test follows the append, so a line of exactly 65536 bytes is still filtered, while
        // one byte more sends what is held and passes the rest on until the next line feed.
        if (line_.size() > kLongestFilteredLine) {
            passing_ = true;
            emit(line_);
            line_.clear();
        }
    }

    void endLine(bool withFeed) {
        if (!passing_) {
            // The filter edits a NUL-terminated string in place and the result is measured with
            // strlen, so a line with a NUL inside would be cut short there.
            if (line_.find('\0') == std::string::npos) {
                std::vector<char> text(line_.begin(), line_.end());
                text.push_back('\0');
                object_.filterLine(&object_, text.data(), kPageSizeLineKind);
                line_.assign(text.data(), std::strlen(text.data()));
            }
            emit(line_);
        }
        if (withFeed) {
            emit("\n");
        }
        line_.clear();
        passing_ = false;
    }

    void emit(std::string_view bytes) {
        out_.write(bytes);
        written_ += bytes.size();
    }

    GraphicsSubStream &object_;
    ByteSink &out_;
    std::string line_;
    bool passing_ = false;
    uint64_t written_ = 0;
};

// Passes the bytes through as they stand.
class Unfiltered {
public:
    explicit Unfiltered(ByteSink &out) : out_(out) {}
    void take(const char *bytes, size_t n) {
        out_.write(std::string_view(bytes, n));
        written_ += n;
    }
    void finish() {}
    uint64_t written() const { return written_; }

private:
    ByteSink &out_;
    uint64_t written_ = 0;
};

} // namespace

GraphicRead readGraphic(const HostRequests &requests, ReaderContext *context, const std::string &name,
                        int64_t documentBytes, ByteSink &out) {
    GraphicRead read;
    std::optional<GraphicsSubStream> object = requests.makeSubStream(name.c_str(), context);
    // If the open fails, nothing has been written, close is not called and the result stays
    // unreadable with 0 bytes.
    if (!object || object->open == nullptr || object->read == nullptr || object->close == nullptr ||
        object->open(&*object) != 1) {
        return read;
    }
    std::vector<char> buffer(kReadChunk);
    uint64_t raw = 0;
    bool ended = false;
    auto pump = [&](auto &sink) {
        // At raw == documentBytes one more read is needed to see the end. With documentBytes
        // 100000, two full chunks make raw 131072, so the loop stops without an end and the
        // graphic counts as unreadable.
        while (static_cast<int64_t>(raw) <= documentBytes) {
            int32_t got = object->read(&*object, buffer.data(), static_cast<int32_t>(buffer.size()));
            if (got <= 0) {
                // Zero is the end of the graphic; a negative count is a failure and leaves it
                // unreadable.
                ended = got == 0;
                break;
            }
            size_t n = std::min<size_t>(static_cast<size_t>(got), buffer.size());
            sink.take(buffer.data(), n);
            raw += n;
        }
        if (ended) {
            sink.finish();
        }
        return sink.written();
    };
    uint64_t written = 0;
    if (object->filterLine != nullptr) {
        LineFilter filter(*object, out);
        written = pump(filter);
    } else {
        Unfiltered plain(out);
        written = pump(plain);
    }
    object->close(&*object);
    read.readable = ended;
    // The two counts can differ, since the filter may change a line's length.
    read.bytes = ended ? written : raw;
    return read;
}

// ---- Where the graphics go -----------------------------------------------------

std::string safeFileName(std::string_view name) {
    // Works byte by byte, so a two-byte UTF-8 letter becomes "__".
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    return out.empty() ? "graphic" : out;
}

std::string graphicFileName(std::string_view stem, std::string_view name) {
    return safeFileName(stem) + "-graphic-" + safeFileName(name) + ".graphics";
}

namespace {

// Two stems whose graphics' files would be one on some file system.
std::string clashKey(std::string_view stem) {
    // "Report.v1" and "report_v1" both give "report_v1" and so clash.
    std::string key = safeFileName(stem);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return key;
}

} // namespace

std::vector<std::string> distinctGraphicStems(const std::vector<std::string> &stems) {
    // Every document's own stem is reserved first, so that a renamed one
    // never takes the stem a later document has of its own.
    std::set<std::string> own;
    for (const std::string &stem : stems) {
        if (!stem.empty()) {
            own.insert(clashKey(stem));
        }
    }
    std::set<std::string> taken;
    std::map<std::string, int> tried; // by a stem's key, the last number it was offered
    std::vector<std::string> distinct;
    distinct.reserve(stems.size());
    for (const std::string &stem : stems) {
        std::string chosen = stem;
        if (!stem.empty() && taken.contains(clashKey(stem))) {
            // The count starts at 1, so the first number tried is 2, and it is kept between
            // documents so that many equal stems do not retry from the start. For "a", "A", "a-2",
            // "a" the results are "a", "A-3", "a-2", "a-4": "A-2" is refused because the third
            // document owns it.
            int &n = tried.try_emplace(clashKey(stem), 1).first->second;
            do {
                chosen = stem + "-" + std::to_string(++n);
            } while (taken.contains(clashKey(chosen)) || own.contains(clashKey(chosen)));
        }
        if (!chosen.empty()) {
            taken.insert(clashKey(chosen));
        }
        distinct.push_back(std::move(chosen));
    }
    return distinct;
}

// Files already held are deleted before the other's are taken over; the self check keeps an object
// from deleting its own. Clearing the source leaves its destructor nothing to remove.
ExtractedFiles &ExtractedFiles::operator=(ExtractedFiles &&other) noexcept {
    if (this != &other) {
        removeAll();
        paths_ = std::move(other.paths_);
        other.paths_.clear();
    }
    return *this;
}

void ExtractedFiles::removeAll() {
    for (const std::string &path : paths_) {
        ::unlink(path.c_str());
    }
    // Forgetting the paths makes a second call, such as the destructor's, do nothing.
    paths_.clear();
}

} // namespace awconvert
