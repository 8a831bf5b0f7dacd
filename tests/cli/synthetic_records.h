// Record streams made by hand, for the tests of the document model and the
// renderers that must not wait for the reader module.
#pragma once

#include <initializer_list>
#include <vector>

#include "awreader.h"
#include "records.h"

namespace clitest {

// A stream of records held in memory, with the faults a decoder would
// have found in them.
struct HeldStream {
    std::vector<awhost::Record> records;
    std::vector<awhost::Problem> problems;
};

// A stream of the records given, with offsets one apart so that they keep
// their order.
inline HeldStream stream(const std::vector<awhost::RecordData> &data) {
    HeldStream out;
    size_t offset = 0;
    for (const awhost::RecordData &d : data) {
        awhost::Record r;
        r.opcode = awhost::opcodeOf(d);
        r.offset = offset++;
        r.data = d;
        out.records.push_back(r);
    }
    return out;
}

inline awhost::HeaderFooter announce(uint8_t mode, int32_t header, int32_t footer) {
    awhost::HeaderFooter hf;
    hf.mode = mode;
    hf.pageWidth = 12240;
    hf.pageHeight = 15840;
    hf.leftMargin = hf.topMargin = hf.rightMargin = hf.bottomMargin = 1440;
    hf.headerBlock = header;
    hf.footerBlock = footer;
    return hf;
}

inline awhost::TableRow row(std::vector<int32_t> widths) {
    awhost::TableRow r;
    r.widths = std::move(widths);
    return r;
}

inline awhost::TableRow tableEnd() {
    awhost::TableRow r;
    r.isTableEnd = true;
    return r;
}

inline awhost::Hyperlink linkStart(int32_t number) {
    awhost::Hyperlink h;
    h.isStart = true;
    h.number = number;
    return h;
}

inline awhost::ParagraphIndents indents(int32_t left, int32_t right, int32_t first, uint8_t alignment) {
    return awhost::ParagraphIndents{left, right, first, alignment};
}

inline awhost::TextRun text(const char *t) { return awhost::TextRun{t}; }

inline awhost::ParagraphEnd paragraphEnd() { return {}; }

// The separator the reader writes before the footnote appendix.
inline std::vector<awhost::RecordData> footnoteSeparator() {
    return {awhost::ParagraphEnd{}, awhost::ParagraphEnd{}, awhost::TextRun{"--------------------"},
            awhost::ParagraphEnd{}};
}

} // namespace clitest
