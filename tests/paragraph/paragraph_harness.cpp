/*
 * Plays the host for a reader context and turns what the reader writes into strings that tests can
 * compare. The constructor wires allocator, stream and request callbacks into the context, load
 * supplies a document, and the paragraph functions then pull bytes through streamRead and write
 * binary records into output_. decodeRecords turns those bytes into text. Every buffer start
 * reuses the same memory, so records have to be taken before the next beginCall. The destructor
 * releases the context's memory and expects the count of live blocks to be back at zero.
 */
#include "paragraph_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/lifecycle.h"
#include "body/paragraph.h"
#include "core/host_calls.h"
#include "core/output.h"
#include "scanner/tags.h"
#include "scanner/window.h"

namespace paratest {

namespace {

// A size of zero still asks malloc for one byte, so a null result means refusal or real exhaustion
// and never an empty request. Only blocks actually handed out are counted.
void *allocate(void *context, uint32_t size) {
    auto *a = static_cast<CountingAllocator *>(context);
    if (a->refuse) {
        return nullptr;
    }
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        ++a->live;
    }
    return block;
}

// A null block is ignored and leaves the count alone, so live stays equal to the number of blocks
// still held.
void release(void *context, void *block) {
    auto *a = static_cast<CountingAllocator *>(context);
    if (block != nullptr) {
        --a->live;
        std::free(block);
    }
}

// The count rises only when a null block turns into a real one; moving an existing block keeps it
// at one. On refusal or failure the old block stays valid and counted, and the caller still has to
// release it.
void *reallocate(void *context, void *block, uint32_t size) {
    auto *a = static_cast<CountingAllocator *>(context);
    if (a->refuse) {
        return nullptr;
    }
    void *moved = std::realloc(block, size == 0 ? 1 : size);
    if (moved != nullptr && block == nullptr) {
        ++a->live;
    }
    return moved;
}

MemoryStream *streamOf(InputStream *s) { return reinterpret_cast<MemoryStream *>(s); }

// Delivers the smallest of the bytes asked for, the bytes left and the chunk limit. With 8 bytes
// of data, pos 5 and no chunk limit, a request for 100 returns 3 and the next one returns 0, which
// marks the end of the input.
int32_t streamRead(InputStream *s, void *buffer, int32_t count) {
    MemoryStream *m = streamOf(s);
    int32_t left = static_cast<int32_t>(m->data.size()) - m->pos;
    int32_t n = count < left ? count : left;
    if (m->chunk > 0 && n > m->chunk) {
        n = m->chunk;
    }
    if (n <= 0) {
        return 0;
    }
    std::memcpy(buffer, m->data.data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}

int32_t streamSeek(InputStream *s, int32_t offset, int32_t origin) {
    MemoryStream *m = streamOf(s);
    // Counted before the test, so the first call is number 1 and a failSeekNumber of 0 matches no
    // call. Failed calls count too, and load does not set the count back.
    m->seeks += 1;
    // Only offsets from the start are accepted, and an offset equal to the size is valid because
    // it stands at the end of the input. A failed seek leaves pos where it was.
    if (m->seeks == m->failSeekNumber || origin != 0 || offset < 0 || offset > static_cast<int32_t>(m->data.size())) {
        return -1;
    }
    m->pos = offset;
    return 0;
}

int32_t streamTell(InputStream *s) {
    MemoryStream *m = streamOf(s);
    return m->failTell ? -1 : m->pos;
}

// Font answers begin at 2, since the counter is raised first and then has 1 added. Borders count
// up from 100 and shadings from 200, so a handle seen in a record tells which kind of request
// produced it and which one in sequence it was.
int32_t answerRequest(void *handle, int32_t code, void *payload) {
    auto *log = static_cast<RequestLog *>(handle);
    switch (code) {
    case AW_REQUEST_FONT: return ++log->fonts + 1;
    case AW_REQUEST_BORDER:
        // The description is copied into the log, so a test can look at it after the caller's
        // payload is gone.
        log->borderPayloads.push_back(*static_cast<BorderDescription *>(payload));
        return kFirstBorderHandle + log->borders++;
    case AW_REQUEST_SHADING:
        log->shadingPayloads.push_back(*static_cast<ShadingDescription *>(payload));
        return kFirstShadingHandle + log->shadings++;
    default: return 0;
    }
}

// Assembles the value byte by byte, lowest byte first, because a record's fields need not be
// aligned. The bytes D0 02 00 00 give 720, and four FF bytes give -1.
int32_t readI32(const uint8_t *p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

std::string format(const char *pattern, int64_t a, int64_t b = 0, int64_t c = 0, int64_t d = 0) {
    char text[96];
    // All four values are passed whatever the pattern uses; printf ignores surplus arguments. Each
    // is widened to long long, so patterns have to use %lld throughout.
    std::snprintf(text, sizeof text, pattern, static_cast<long long>(a), static_cast<long long>(b),
                  static_cast<long long>(c), static_cast<long long>(d));
    return text;
}

// The quoted string of the text tag whose keyword ends at readPos.
std::string textOfTag(const ReaderContext *ctx) {
    // The view ends at dataEnd, so a quote left in the window behind the valid data cannot be
    // found. If either quote is missing, the result is an empty string.
    std::string_view data(ctx->inputWindow, static_cast<size_t>(ctx->dataEnd));
    size_t open = data.find('"', static_cast<size_t>(ctx->readPos));
    if (open == std::string_view::npos) {
        return {};
    }
    size_t close = data.find('"', open + 1);
    if (close == std::string_view::npos) {
        return {};
    }
    return std::string(data.substr(open + 1, close - open - 1));
}

} // namespace

Harness::Harness() : ctx_(std::make_unique<ReaderContext>()), output_(AW_MAX_FILL_BYTES) {
    services_.allocatorContext = &allocator_;
    services_.allocate = allocate;
    services_.release = release;
    services_.reallocate = reallocate;
    stream_.base.read = paratest::streamRead;
    stream_.base.seek = paratest::streamSeek;
    stream_.base.tell = paratest::streamTell;

    // The callbacks have to be in place before initialiseContext, which may already call on the
    // host.
    ReaderContext *c = ctx_.get();
    c->hostServices = &services_;
    c->inputStream = &stream_.base;
    c->hostRequest = answerRequest;
    c->hostHandle = &requests_;
    aw::resetInputWindow(c);
    EXPECT_EQ(aw::initialiseContext(c), 1);
    beginCall();
}

Harness::~Harness() {
    // Has to run in the destructor's body, while allocator_ and services_ still exist; the release
    // callback reaches both through the context.
    aw::releaseContextMemory(ctx_.get());
    EXPECT_EQ(allocator_.live, 0) << "blocks not released";
}

// Only the input side starts afresh. The style sheet, the current style and the records written so
// far stay as they are.
void Harness::load(const std::string &document, int32_t chunk) {
    stream_.data = document;
    stream_.pos = 0;
    stream_.chunk = chunk;
    aw::resetInputWindow(ctx_.get());
    ctx_->reading.parseState = aw::kRunning;
}

void Harness::addStyle(const aw::StyleRecord &style) {
    ReaderContext *c = ctx_.get();
    if (c->styleCount == c->styleCapacity) {
        // A failed ASSERT returns from this function, so the style is then not added and the store
        // below is not reached.
        ASSERT_TRUE(aw::growArray(c, c->styles, c->styleCapacity, aw::kListStep));
    }
    c->styles[c->styleCount++] = style;
}

void Harness::readFirstLineAndPassKeyword() {
    ReaderContext *c = ctx_.get();
    ASSERT_EQ(aw::refillInputWindow(c), aw::RefillResult::Ok);
    // Starts behind the "<" and stops at the first blank, ">" or line end. For <P "Normal"> that
    // puts readPos and valuePos at 2.
    int32_t p = 1;
    while (p < c->dataEnd && c->inputWindow[p] != ' ' && c->inputWindow[p] != '>' && c->inputWindow[p] != '\n') {
        ++p;
    }
    c->readPos = p;
    c->valuePos = p;
}

void Harness::beginCall() {
    aw::beginOutput(ctx_.get(), output_.data());
    // The mark points at filler inside the output being given up; kept, it would let a later
    // border change write over the new records.
    ctx_->outMark = nullptr;
    ctx_->outUsed = 0;
}

std::vector<std::string> Harness::records() const { return decodeRecords(ctx_->outStart, ctx_->outPos); }

aw::StyleRecord makeStyle(const std::string &name) {
    // Everything is zeroed first, so the copies below, which stop one byte short of the field,
    // keep a terminating zero even for a name that is too long.
    aw::StyleRecord s{};
    std::strncpy(s.name, name.c_str(), sizeof s.name - 1);
    std::strncpy(s.face, "Times", sizeof s.face - 1);
    s.fontHandle = kStyleFontHandle;
    s.fontSize = kStyleFontSize;
    s.indentToLevel = true;
    // -1 stands for no border; runParagraphs tests for this value before it reserves filler.
    s.borderHandle = -1;
    s.shadingHandle = 0;
    return s;
}

void addStandardSheet(Harness &h) {
    h.addStyle(makeStyle("Normal"));
    aw::StyleRecord indented = makeStyle("Indented");
    indented.leftIndent = 720;
    h.addStyle(indented);
    aw::StyleRecord hanging = makeStyle("Hanging");
    hanging.firstIndent = -360;
    hanging.leftIndent = 720;
    h.addStyle(hanging);
    aw::StyleRecord centered = makeStyle("Centered");
    centered.alignment = 4;
    h.addStyle(centered);
    aw::StyleRecord tabbed = makeStyle("Tabbed");
    tabbed.tabs.count = 2;
    tabbed.tabs.positions[0] = 720;
    tabbed.tabs.positions[1] = 1440;
    // kinds[0] keeps the zero from makeStyle, so this set decodes as Tabs(0@720,1@1440).
    tabbed.tabs.kinds[1] = 1;
    h.addStyle(tabbed);
}

std::vector<std::string> decodeRecords(const uint8_t *begin, const uint8_t *end) {
    std::vector<std::string> out;
    const uint8_t *p = begin;
    while (p < end) {
        uint8_t op = *p;
        // Filler is a lone byte without a length field, so it has to be handled before a length is
        // read.
        if (op == AW_RECORD_FILLER) {
            out.emplace_back("Filler");
            ++p;
            continue;
        }
        if (end - p < 5) {
            out.emplace_back("Truncated");
            break;
        }
        int32_t length = readI32(p + 1);
        // The length counts the whole record, including the opcode byte and the four length bytes,
        // so less than 5 is impossible. Stopping here also keeps the loop from standing still or
        // running past the end.
        if (length < 5 || length > end - p) {
            out.push_back(format("BadLength(%lld,%lld)", op, length));
            break;
        }
        const uint8_t *q = p + 5;
        auto expectLength = [&](int32_t wanted) { EXPECT_EQ(length, wanted) << "record 0x" << std::hex << int(op); };
        switch (op) {
        case AW_RECORD_TEXT_RUN: {
            int32_t n = readI32(q);
            // 5 bytes of header, 4 of character count, then the text: "abc" makes a record of 12
            // bytes.
            expectLength(9 + n);
            std::string text(reinterpret_cast<const char *>(q + 4), static_cast<size_t>(n));
            out.push_back(n > 24 ? format("Text(#%lld)", n) : "Text(" + text + ")");
            break;
        }
        case AW_RECORD_PARAGRAPH_INDENTS:
            expectLength(AW_LENGTH_PARAGRAPH_INDENTS);
            out.push_back(format("Indents(%lld,%lld,%lld,", readI32(q), readI32(q + 4), readI32(q + 8)) +
                          std::to_string(q[12]) + ")");
            break;
        case AW_RECORD_TAB_STOPS: {
            int32_t n = readI32(q);
            // Each stop takes 5 bytes, a kind and then a 4-byte position. Two stops give 19 bytes,
            // with the kinds at q[4] and q[9].
            expectLength(9 + 5 * n);
            std::string s = "Tabs(";
            for (int32_t i = 0; i < n; ++i) {
                s += (i ? "," : "") + std::to_string(q[4 + 5 * i]) + "@" + std::to_string(readI32(q + 5 + 5 * i));
            }
            out.push_back(s + ")");
            break;
        }
        case AW_RECORD_CHAR_ATTRIBUTE: {
            expectLength(AW_LENGTH_CHAR_ATTRIBUTE);
            char text[32];
            std::snprintf(text, sizeof text, "Attr(0x%x)", static_cast<unsigned>(readI32(q)));
            out.emplace_back(text);
            break;
        }
        case AW_RECORD_PARAGRAPH_SPACING:
            expectLength(AW_LENGTH_PARAGRAPH_SPACING);
            out.push_back(format("Spacing(%lld,%lld)", readI32(q), readI32(q + 4)));
            break;
        case AW_RECORD_PARAGRAPH_END:
            expectLength(AW_LENGTH_PARAGRAPH_END);
            out.emplace_back("End");
            break;
        case AW_RECORD_FONT:
            expectLength(AW_LENGTH_FONT);
            out.push_back(format("Font(%lld,%lld)", readI32(q), readI32(q + 4)));
            break;
        case AW_RECORD_LINE_SPACING:
            expectLength(AW_LENGTH_LINE_SPACING);
            out.push_back(format("LineSpacing(%lld)", q[0]));
            break;
        case AW_RECORD_SHADING:
            expectLength(AW_LENGTH_SHADING);
            out.push_back(format("Shading(%lld,%lld)", q[0], readI32(q + 1)));
            break;
        case AW_RECORD_BORDER:
            expectLength(AW_LENGTH_BORDER);
            out.push_back(format("Border(%lld,%lld)", q[0], readI32(q + 1)));
            break;
        // Record types without a case of their own still show up with opcode and length, so an
        // unexpected one makes a comparison fail.
        default: out.push_back(format("Op(%lld,%lld)", op, length)); break;
        }
        p += length;
    }
    return out;
}

std::vector<std::string> runParagraphs(Harness &h, bool newCallPerParagraph, int32_t *result) {
    ReaderContext *ctx = h.ctx();
    std::vector<std::string> all;
    // The records are copied out before beginCall, which makes the same buffer start from the
    // beginning again.
    auto takeCall = [&] {
        std::vector<std::string> part = h.records();
        all.insert(all.end(), part.begin(), part.end());
        h.beginCall();
    };
    if (result != nullptr) {
        *result = 1;
    }
    while (ctx->reading.parseState == aw::kRunning) {
        int32_t end = 0;
        int32_t tag = aw::matchTag(ctx, &end);
        // matchTag can itself end the run, and then its tag number must not be used.
        if (ctx->reading.parseState != aw::kRunning) {
            break;
        }
        if (tag == aw::kTagNone) {
            // Steps off the "<" of a tag that was not recognised before looking for the next tag
            // line.
            if (ctx->readPos < ctx->dataEnd && ctx->inputWindow[ctx->readPos] == '<') {
                ctx->readPos += 1;
            }
            aw::skipToTagLine(ctx);
            continue;
        }
        ctx->readPos = end;
        if (tag == aw::kTagT || tag == aw::kTagText) {
            // Only the first text tag of a paragraph looks ahead. Later ones find paragraphStarted
            // set and write just their text.
            if (!ctx->reading.paragraphStarted &&
                aw::startParagraph(ctx, aw::ParagraphStart::LookAhead) == aw::TagResult::Failed) {
                if (result != nullptr) {
                    *result = 0;
                }
                break;
            }
            std::string text = textOfTag(ctx);
            aw::writeTextRun(ctx, text.data(), static_cast<int32_t>(text.size()));
        } else if (tag == aw::kTagP || tag == aw::kTagPara) {
            // The look-ahead has already applied this tag, so only the flag is cleared for the
            // next paragraph. Applying it again here would handle one tag twice.
            if (ctx->reading.paragraphStarted) {
                ctx->reading.paragraphStarted = false;
            } else {
                aw::startParagraph(ctx, aw::ParagraphStart::Direct);
            }
            if (ctx->currentStyle != nullptr && ctx->currentStyle->borderHandle != -1) {
                // The mark is taken before the filler is written, so it points at the first of the
                // ten bytes. One Border record is exactly that long: 5 bytes of header, a side
                // byte and a 4-byte handle.
                ctx->outMark = ctx->outPos;
                aw::writeFiller(ctx, 10);
            } else {
                ctx->outMark = nullptr;
            }
            aw::writeParagraphEnd(ctx);
            if (newCallPerParagraph) {
                takeCall();
            }
        }
        aw::skipToTagLine(ctx);
    }
    // Collects what was written after the last paragraph end, and also what was written before a
    // failed start broke the loop.
    takeCall();
    return all;
}

} // namespace paratest
