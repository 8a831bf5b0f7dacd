// A text run's bytes as the text output writes them: the bytes from 0x80
// up as UTF-8, carriage returns left out, and in a table cell line feeds
// and tabs as blanks, so that the cell stays on its row.
//
// This runs over every byte of every document, so it is built for speed:
// a run is copied in one piece and the copy looked over sixteen bytes at a
// time, since nearly always every byte stands as it is; from the first
// that does not, the plain stretches go in chunks and each of the others
// has its form looked up in a table made once for the encoding.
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
    void append(TextBuffer &out, std::string_view bytes, bool inCell) const;

private:
    // What one byte becomes: up to three bytes of UTF-8, or nothing.  The
    // bytes are stored as four, the last not counted.
    struct Form {
        char bytes[4] = {};
        uint8_t length = 0;
    };
    struct Forms {
        std::array<Form, 256> form;
        std::array<bool, 256> asIs; // the byte is written as it stands
    };

    Forms line_; // outside a table
    Forms cell_; // in a table cell
};

} // namespace awconvert
