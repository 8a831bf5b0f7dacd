// A text run's bytes as the text output writes them: the bytes from 0x80
// up as UTF-8, carriage returns left out, in a table cell line feeds and
// tabs as blanks, so that the cell stays on its row, and every control
// character of the encoding (any but tab, line feed and carriage return)
// as U+FFFD: written as they are, they could drive a terminal.
//
// This runs over every byte of every document, so it is built for speed:
// nearly always every byte of a run stands as it is, and the run is copied
// sixteen bytes at a time and looked at as it goes, with no decision made
// on the way.  A run that holds a byte needing care is written again: the
// plain stretches in chunks, and each of the others as its form, looked up
// in a table made once for the encoding.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding.h"
#include "text_buffer.h"

namespace awconvert {

class TextBytes {
public:
    explicit TextBytes(Encoding encoding);

    // Appends the bytes' form to out; inCell: they stand in a table cell.
    // Returns how many control characters became U+FFFD.
    size_t append(TextBuffer &out, std::string_view bytes, bool inCell) const;

private:
    // What one byte becomes: up to three bytes of UTF-8, or nothing.  The
    // bytes are stored as four, the last not counted.
    struct Form {
        char bytes[4] = {};
        uint8_t length = 0;
    };
    struct Forms {
        std::array<Form, 256> form;
        std::array<bool, 256> asIs;    // the byte is written as it stands
        std::array<bool, 256> control; // the byte is a control character, written as U+FFFD
    };

    // From the run's first byte, each byte that needs care as its form and
    // what stands as it is in chunks.  Kept out of append(), so that the
    // plain run costs no more than its copy.
    [[gnu::noinline]] size_t appendWithCare(TextBuffer &out, std::string_view bytes, bool inCell) const;

    Forms line_; // outside a table
    Forms cell_; // in a table cell
};

} // namespace awconvert
