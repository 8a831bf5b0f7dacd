#include "header/colours.h"

#include <cstring>
#include <iterator>

#include "core/host_calls.h"
#include "core/name_index.h"
#include "core/output.h"
#include "scanner/attributes.h"
#include "scanner/value_reader.h"
#include "scanner/window.h"

namespace aw {

// Searched in this order; only for documents that define no colour of their own.
const ColourEntry kNamedColours[47] = {
    {"Black", 0, 0, 0},
    {"Blue", 0, 0, 255},
    {"Blue 50", 0, 0, 127},
    {"Blue 87", 0, 0, 222},
    {"Blue 75", 0, 0, 191},
    {"Blue 95", 0, 0, 242},
    {"Brown", 195, 125, 35},
    {"Clay", 198, 124, 124},
    {"Cyan", 0, 255, 255},
    {"Cyan 50", 0, 127, 127},
    {"Cyan 75", 0, 191, 191},
    {"Cyan 87", 0, 222, 222},
    {"Cyan 95", 0, 242, 242},
    {"Dark Brown", 130, 55, 0},
    {"Dark Orange", 255, 123, 0},
    {"Dark Purple", 186, 85, 211},
    {"Green", 0, 255, 0},
    {"Green 50", 0, 127, 0},
    {"Green 75", 0, 191, 0},
    {"Green 87", 0, 222, 0},
    {"Green 95", 0, 242, 0},
    {"Grey 50", 127, 127, 127},
    {"Grey 75", 191, 191, 191},
    {"Grey 87", 222, 222, 222},
    {"Grey 95", 242, 242, 242},
    {"Light Orange", 255, 222, 0},
    {"Light Purple", 224, 102, 255},
    {"Magenta", 255, 0, 255},
    {"Magenta 50", 127, 0, 127},
    {"Magenta 75", 191, 0, 191},
    {"Magenta 87", 222, 0, 222},
    {"Magenta 95", 242, 0, 242},
    {"Olive", 100, 125, 0},
    {"Orange", 255, 165, 0},
    {"Purple", 160, 32, 240},
    {"Red", 255, 0, 0},
    {"Red 50", 127, 0, 0},
    {"Red 75", 191, 0, 0},
    {"Red 87", 222, 0, 0},
    {"Red 95", 242, 0, 0},
    {"Tan", 255, 198, 124},
    {"White", 255, 255, 255},
    {"Yellow", 255, 255, 0},
    {"Yellow 50", 127, 127, 0},
    {"Yellow 75", 191, 191, 0},
    {"Yellow 87", 222, 222, 0},
    {"Yellow 95", 242, 242, 0},
};

namespace {

constexpr int32_t kColourNameLength = static_cast<int32_t>(sizeof(ColourEntry::name)) - 1;

// A name as an entry would store it: names longer than the field are kept
// cut to its length, and a look-up with the full name must still find them.
std::string_view asStored(const char *name) { return {name, strnlen(name, static_cast<size_t>(kColourNameLength))}; }

// Names compare exactly, letter case included.
constexpr bool kColourCaseFolds = false;

// Makes sure the rest of readPos's line, line feed included, is in the
// window.  Returns the position of that line feed, or dataEnd when the input
// ended first or the line is longer than the whole window.
int32_t holdWholeLine(ReaderContext *ctx) {
    for (;;) {
        int32_t lf = findInInputWindow(ctx, ctx->readPos, "\n");
        if (lf != kNoPosition) {
            return lf;
        }
        if (ctx->dataEnd - ctx->readPos >= kInputWindowSize || refillInputWindow(ctx) == RefillResult::Failed) {
            return ctx->dataEnd;
        }
    }
}

// Whether the value reader, started at `from` with the double quote as
// terminator, stops before lineEnd (at a closing quote or a ">").  A name
// that does not close on its own line would otherwise be read on into the
// following tag lines.
bool nameClosesBefore(const ReaderContext *ctx, int32_t from, int32_t lineEnd) {
    for (int32_t i = from; i < lineEnd;) {
        char c = ctx->inputWindow[i];
        if (c == '"' || c == '>') {
            return true;
        }
        if (c != '\\') {
            i += 1;
            continue;
        }
        // The value reader's escapes: a quote after a backslash belongs to
        // the name, a carriage return takes the character after it along,
        // and a line end continues the name on the next line.
        char d = i + 1 < lineEnd ? ctx->inputWindow[i + 1] : '\n';
        if (d == '\n' || (d == '\r' && (i + 2 >= lineEnd || ctx->inputWindow[i + 2] == '\n'))) {
            return false;
        }
        i += d == '"' ? 2 : (d == '\r' ? 3 : 1);
    }
    return false;
}

// ":%d:%d:%d:%d" from p, stopping at the first thing that does not fit the
// form; the numbers not read stay 0.  Never looks at or beyond dataEnd.
void readFourNumbers(const ReaderContext *ctx, int32_t p, int32_t numbers[4]) {
    const int32_t end = ctx->dataEnd;
    for (int32_t k = 0; k < 4; ++k) {
        if (p >= end || ctx->inputWindow[p] != ':') {
            return;
        }
        ++p;
        ParsedInteger number =
            parseInteger(std::string_view(ctx->inputWindow + p, static_cast<size_t>(end - p)), {.leadingBlanks = true});
        if (!number.hasDigits()) {
            return;
        }
        numbers[k] = number.value;
        p += static_cast<int32_t>(number.end);
    }
}

// 255 - black - ink, floored at 0 (32-bit, wrapping like the markup's numbers).
int32_t component(int32_t black, int32_t ink) {
    int32_t value = static_cast<int32_t>(255u - static_cast<uint32_t>(black) - static_cast<uint32_t>(ink));
    return value < 0 ? 0 : value;
}

// On to the start of the next line; at the end of the input, past everything.
void moveToNextLine(ReaderContext *ctx) {
    int32_t next = skipLine(ctx, ctx->readPos);
    ctx->readPos = next == kNoPosition ? ctx->dataEnd : next;
}

} // namespace

bool reserveColourEntry(ReaderContext *ctx) {
    return makeRoom(ctx, ctx->colours, ctx->colourCapacity, ctx->colourCount);
}

// <color "name":cyan:magenta:yellow:black ...>, one definition a line.  The
// line is never refused: whatever it holds, reading goes on with the next
// line.  A definition whose entry cannot be allocated, or that has no name,
// is left out.
TagResult readColourDefinition(ReaderContext *ctx) {
    const bool reserved = reserveColourEntry(ctx);
    ColourEntry *entry = reserved ? &ctx->colours[ctx->colourCount] : nullptr;
    if (entry != nullptr) {
        std::memset(entry, 0, sizeof *entry);
    }

    int32_t lineEnd = holdWholeLine(ctx);
    int32_t quote = kNoPosition;
    for (int32_t i = ctx->readPos; i < lineEnd; ++i) {
        if (ctx->inputWindow[i] == '"') {
            quote = i;
            break;
        }
    }
    if (entry == nullptr || quote == kNoPosition || !nameClosesBefore(ctx, quote + 1, lineEnd)) {
        moveToNextLine(ctx);
        return TagResult::Handled;
    }

    ctx->readPos = ctx->valuePos = quote + 1;
    char name[kValueCapacity] = {};
    int32_t cmyk[4] = {0, 0, 0, 0};
    if (readValue(ctx, name, '"', false) == ReadResult::Ok) {
        readFourNumbers(ctx, ctx->readPos + 1, cmyk); // past the closing quote
        moveToNextLine(ctx);
    } else {
        ctx->readPos = ctx->dataEnd; // the input ended inside the name: keep what was read
    }
    copyField(entry->name, name);
    entry->red = component(cmyk[3], cmyk[0]);
    entry->green = component(cmyk[3], cmyk[1]);
    entry->blue = component(cmyk[3], cmyk[2]);
    ctx->colourCount += 1;
    noteNewEntry(
        ctx, ctx->colourIndex, ctx->colourCount, [ctx](int32_t i) { return asStored(ctx->colours[i].name); },
        kColourCaseFolds);
    return TagResult::Handled;
}

const ColourEntry *findColour(const ReaderContext *ctx, const char *name) {
    // An empty name names no colour; callers pass one when an attribute gave none.
    if (name == nullptr || name[0] == 0) {
        return nullptr;
    }
    const bool own = ctx->colours != nullptr && ctx->colourCount != 0;
    const ColourEntry *list = own ? ctx->colours : kNamedColours;
    const int32_t count = own ? ctx->colourCount : static_cast<int32_t>(std::size(kNamedColours));
    // The built-in list has no index and is short enough to search in order.
    const NameIndex noIndex{nullptr, 0, 0};
    const int32_t found = findNamed(
        own ? ctx->colourIndex : noIndex, count, asStored(name), [list](int32_t i) { return asStored(list[i].name); },
        kColourCaseFolds);
    return found < 0 ? nullptr : &list[found];
}

void emitTextColour(ReaderContext *ctx, const char *name) {
    const ColourEntry *entry = findColour(ctx, name);
    if (entry == nullptr) {
        return;
    }
    ctx->reading.textColourActive = true;
    writeTextColour(ctx, packColour(*entry));

    // The name may be one of the two fields it is copied into.
    char copy[kValueCapacity];
    copyField(copy, name);
    std::memcpy(ctx->reading.activeColourName, copy, sizeof copy);
    std::memcpy(ctx->requestedColourName, copy, sizeof copy);
}

} // namespace aw
