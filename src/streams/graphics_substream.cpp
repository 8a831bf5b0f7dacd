#include "streams/graphics_substream.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/host_calls.h"
#include "scanner/attributes.h"

namespace aw {

namespace {

inline constexpr std::string_view kStartLine = "*START GRAPHICS VERSION";
inline constexpr std::string_view kBeginKeyword = "*BEGIN";
inline constexpr std::string_view kPageSizeLine = "AG_PAGESIZE";
inline constexpr int32_t kPageSizeLineKind = 2;

GraphicsSubStream *asObject(void *object) { return static_cast<GraphicsSubStream *>(object); }

// The object's index from its name: decimal digits only, as the Picture
// record wrote it.
int32_t objectIndex(const char *name) {
    if (name == nullptr || name[0] == 0) {
        return -1;
    }
    std::string_view text(name);
    ParsedInteger index = parseInteger(text, {.plusSign = false});
    if (index.digitsAt != 0 || index.end != text.size() || index.exceedsInt32) {
        return -1;
    }
    return index.value;
}

// The object the sub-stream stands for, or null.
EmbeddedObject *findObject(void *object) {
    GraphicsSubStream *s = asObject(object);
    if (s == nullptr || s->context == nullptr) {
        return nullptr;
    }
    ReaderContext *ctx = s->context;
    int32_t index = objectIndex(s->name);
    if (index < 0 || index >= ctx->objectCount || ctx->objects == nullptr) {
        return nullptr;
    }
    return &ctx->objects[index];
}

EmbeddedObject *findOpenObject(void *object) {
    EmbeddedObject *entry = findObject(object);
    return entry != nullptr && entry->isOpen ? entry : nullptr;
}

// Reads count bytes of the object's data at position into buffer and puts
// the shared input stream back where it was, so the main flow always finds
// it where it left it.  Returns the stream's read result.
int32_t readObjectData(ReaderContext *ctx, const EmbeddedObject &entry, int32_t position, void *buffer, int32_t count) {
    int32_t mainPos = streamTell(ctx);
    if (mainPos == -1) {
        return -1;
    }
    int32_t got = -1;
    int64_t at = static_cast<int64_t>(entry.dataOffset) + position;
    if (at <= INT32_MAX && streamSeek(ctx, static_cast<int32_t>(at)) != -1) {
        got = count > 0 ? streamRead(ctx, buffer, count) : 0;
    }
    if (streamSeek(ctx, mainPos) == -1) {
        return -1;
    }
    return got;
}

// Whether the data begins with the graphics start line: Present or
// Absent, or Unknown when the stream failed.
GraphicsStartLine checkStartLine(ReaderContext *ctx, EmbeddedObject &entry) {
    if (entry.startLine == GraphicsStartLine::Unknown) {
        char head[kStartLine.size()] = {};
        int32_t want = static_cast<int32_t>(kStartLine.size());
        // A stream may deliver fewer bytes than asked for: read on until
        // the whole start line is there or the data ends.
        int32_t got = 0;
        while (entry.dataLength >= want && got < want) {
            int32_t piece = readObjectData(ctx, entry, got, head + got, want - got);
            if (piece < 0) {
                return GraphicsStartLine::Unknown; // try again at the next read
            }
            if (piece == 0) {
                break;
            }
            got += piece;
        }
        entry.startLine = got == want && std::string_view(head, kStartLine.size()) == kStartLine
                              ? GraphicsStartLine::Present
                              : GraphicsStartLine::Absent;
    }
    return entry.startLine;
}

bool startsWithIgnoringCase(const char *line, std::string_view prefix) {
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = line[i];
        if (c == 0) {
            return false;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

void buildSubStreamTemplate(GraphicsSubStream *object) {
    *object = GraphicsSubStream{};
    object->constant0 = 3;
    object->constant1 = 5;
    object->constant2 = -1;
    object->open = subStreamOpen;
    object->read = subStreamRead;
    object->seek = subStreamSeek;
    object->tell = subStreamTell;
    object->close = subStreamClose;
    object->filterLine = subStreamFilterLine;
}

int32_t subStreamOpen(void *object) {
    EmbeddedObject *entry = findObject(object);
    if (entry == nullptr) {
        return 0;
    }
    ReaderContext *ctx = asObject(object)->context;
    entry->isOpen = true;
    entry->position = 0;
    entry->remaining = entry->dataLength;
    ctx->mainStreamPos = streamTell(ctx);
    return 1;
}

int32_t subStreamRead(void *object, void *buffer, int32_t count) {
    EmbeddedObject *entry = findOpenObject(object);
    if (entry == nullptr || buffer == nullptr || count <= 0) {
        return 0;
    }
    ReaderContext *ctx = asObject(object)->context;
    // Nothing outside the object's data is ever delivered, wherever a seek
    // put the position.
    if (entry->position < 0 || entry->position >= entry->dataLength) {
        return 0;
    }
    int32_t available = entry->dataLength - entry->position;
    int32_t want = count < available ? count : available;
    bool rewrite = false;
    if (entry->position < static_cast<int32_t>(kBeginKeyword.size())) {
        GraphicsStartLine startLine = checkStartLine(ctx, *entry);
        if (startLine == GraphicsStartLine::Unknown) {
            // Without knowing the start line the bytes might go out
            // unrewritten: the read fails as the stream did.
            return -1;
        }
        rewrite = startLine == GraphicsStartLine::Present;
    }
    int32_t got = readObjectData(ctx, *entry, entry->position, buffer, want);
    if (got > 0) {
        if (rewrite) {
            // The graphics read as a document of their own: "*BEGIN" stands
            // where the data has "*START".
            auto *bytes = static_cast<char *>(buffer);
            for (int32_t i = 0; i < got && entry->position + i < static_cast<int32_t>(kBeginKeyword.size()); ++i) {
                bytes[i] = kBeginKeyword[static_cast<size_t>(entry->position + i)];
            }
        }
        entry->position += got;
        entry->remaining = entry->dataLength - entry->position;
    }
    return got;
}

int32_t subStreamSeek(void *object, int32_t offset, int32_t origin) {
    GraphicsSubStream *s = asObject(object);
    if (s == nullptr) {
        return 0;
    }
    if (s->context == nullptr) {
        return 1;
    }
    EmbeddedObject *entry = findOpenObject(object);
    if (entry == nullptr) {
        return 0;
    }
    int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = entry->position; break;
    case 2: base = entry->dataLength; break;
    default: return 0;
    }
    int64_t position = base + offset;
    position = position < INT32_MIN ? INT32_MIN : (position > INT32_MAX ? INT32_MAX : position);
    entry->position = static_cast<int32_t>(position);
    int64_t remaining = static_cast<int64_t>(entry->dataLength) - position;
    entry->remaining = remaining < 0 ? 0 : (remaining > INT32_MAX ? INT32_MAX : static_cast<int32_t>(remaining));
    return 1;
}

int32_t subStreamTell(void *object) {
    EmbeddedObject *entry = findOpenObject(object);
    // A seek may have put the position before the data's start: that is
    // no offset a stream can report, so the tell fails.
    return entry == nullptr || entry->position < 0 ? -1 : entry->position;
}

int32_t subStreamClose(void *object) {
    // Every read has already put the shared stream back, so closing only
    // marks the object closed.
    EmbeddedObject *entry = findOpenObject(object);
    if (entry != nullptr) {
        entry->isOpen = false;
    }
    return 1;
}

void subStreamFilterLine(void *object, char *line, int32_t kind) {
    if (line == nullptr || kind != kPageSizeLineKind || !startsWithIgnoringCase(line, kPageSizeLine)) {
        return;
    }
    EmbeddedObject *entry = findOpenObject(object);
    if (entry == nullptr || entry->pageSizeFix == 0) {
        return;
    }
    // The line becomes the picture's source size.  It is rewritten in place,
    // so the new text must fit where the old one stood.
    char replacement[64];
    int length = std::snprintf(replacement, sizeof replacement, "W %d H %d", entry->sourceWidth, entry->sourceHeight);
    if (length > 0 && static_cast<size_t>(length) <= std::strlen(line)) {
        std::memcpy(line, replacement, static_cast<size_t>(length) + 1);
    }
}

} // namespace aw
