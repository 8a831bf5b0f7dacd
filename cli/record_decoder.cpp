/*
 * Turns the bytes of one call into record views, trying a strict fast pass first and starting
 * again with the host kit's decoder when that pass declines. decode resets the faults and runs
 * readFast; if it returns false, readByHostKit goes over the same bytes, and whichever finishes
 * sets consumed_. Views from the fast pass point into the caller's bytes and, for tab stops and
 * cell widths, into the arenas stops_ and widths_, which the next decode clears. Stored offsets
 * include base, so they count from the stream's start.
 */
#include "record_decoder.h"

#include "awreader.h"
#include "record_fields.h"

namespace awconvert {

namespace {

constexpr uint32_t kHeadLength = 5;
// Everything but the name: 5 bytes of head, 1 NUL, 12 for width, height and flag, 60 for the 15
// constants and 5 closing bytes make 83.
constexpr uint32_t kPictureFixedLength = 83;
// The Picture constants after name, NUL, width, height and flag.
constexpr int32_t kPictureConstants[] = {0, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 180, 0, 180, 0};

using Fields = awhost::RecordFields;

// A span of an arena, set once the arena has stopped growing.
struct ArenaSpan {
    // Indexes, not pointers: view selects the record in views_, start and count its elements in
    // the arena, so they stay right when a vector moves its storage.
    size_t view;
    size_t start;
    size_t count;
};

} // namespace

void RecordDecoder::decode(std::span<const uint8_t> bytes, size_t base, bool last) {
    problems_.clear();
    broken_ = false;
    askedHostKit_ = !readFast(bytes, base, last);
    if (askedHostKit_) {
        readByHostKit(bytes, base, last);
    }
}

// The same checks as the host kit's decoder makes; whatever it would
// report, this declines.
bool RecordDecoder::readFast(std::span<const uint8_t> bytes, size_t base, bool last) {
    // A return of false midway leaves half-filled results here; readByHostKit then clears views_
    // and rebuilds it from the first byte.
    views_.clear();
    stops_.clear();
    widths_.clear();
    std::vector<ArenaSpan> stopSpans, widthSpans;
    const size_t n = bytes.size();
    size_t pos = 0;
    // The record is made where it is kept.
    auto add = [&](uint8_t op, uint32_t length, auto data) {
        RecordView &view = views_.emplace_back();
        view.opcode = op;
        view.length = length;
        view.offset = base + pos;
        view.data.emplace<decltype(data)>(data);
    };
    while (pos < n) {
        const uint8_t op = bytes[pos];
        const size_t left = n - pos;
        // Text runs, tabs and paragraph ends are most of the records: when
        // whole and well formed they are taken here, anything else goes the
        // long way below.
        if (op == AW_RECORD_TEXT_RUN && left >= 9) {
            Fields f{bytes.data() + pos};
            const uint32_t length = f.u32(1);
            // The count must agree with the length: a run of 14 bytes spends 9 on opcode, length
            // and count, so it must announce 5 bytes of text. Testing length >= 9 first keeps the
            // subtraction from wrapping.
            if (length >= 9 && length <= left && f.u32(5) == length - 9) {
                add(op, length, TextView{std::string_view(reinterpret_cast<const char *>(f.at + 9), length - 9)});
                pos += length;
                continue;
            }
        } else if (op == AW_RECORD_TAB && left >= AW_LENGTH_TAB) {
            Fields f{bytes.data() + pos};
            if (f.u32(1) == AW_LENGTH_TAB && f.u8(5) <= 1) {
                add(op, AW_LENGTH_TAB, awhost::Tab{f.u8(5)});
                pos += AW_LENGTH_TAB;
                continue;
            }
        } else if (op == AW_RECORD_PARAGRAPH_END && left >= AW_LENGTH_PARAGRAPH_END) {
            if (Fields{bytes.data() + pos}.u32(1) == AW_LENGTH_PARAGRAPH_END) {
                add(op, AW_LENGTH_PARAGRAPH_END, awhost::ParagraphEnd{});
                pos += AW_LENGTH_PARAGRAPH_END;
                continue;
            }
        }
        // Filler has no length field and may be a single byte, so it is handled before a whole
        // head is asked for; the run becomes one record as long as itself.
        if (op == AW_RECORD_FILLER) {
            size_t run = 1;
            while (pos + run < n && bytes[pos + run] == AW_RECORD_FILLER) {
                ++run;
            }
            // With 13 bytes of which the last 3 are filler, pos stays at 10 and so does consumed_;
            // the caller can then offer the 3 again in front of later bytes and get one record for
            // the joined run.
            if (pos + run == n && !last) {
                break; // the run may go on in the next call
            }
            add(op, static_cast<uint32_t>(run), awhost::Filler{static_cast<uint32_t>(run)});
            pos += run;
            continue;
        }
        if (left < kHeadLength) {
            if (last) {
                return false;
            }
            break;
        }
        Fields f{bytes.data() + pos};
        const uint32_t length = f.u32(1);
        // The length must fit the kind before its bytes are looked for.
        bool fits = false;
        // A length that cannot belong to the opcode is declined at once, even when the record is
        // not all there, because more bytes would not mend it. The lower bounds also keep length -
        // 9, length - 30 and the picture's name length from wrapping below zero.
        switch (op) {
        case AW_RECORD_TEXT_RUN: fits = length >= 9; break;
        case AW_RECORD_PARAGRAPH_INDENTS: fits = length == AW_LENGTH_PARAGRAPH_INDENTS; break;
        case AW_RECORD_TAB_STOPS: fits = length >= 9 && (length - 9) % 5 == 0; break;
        case AW_RECORD_TAB: fits = length == AW_LENGTH_TAB; break;
        case AW_RECORD_CHAR_ATTRIBUTE: fits = length == AW_LENGTH_CHAR_ATTRIBUTE; break;
        case AW_RECORD_PARAGRAPH_SPACING: fits = length == AW_LENGTH_PARAGRAPH_SPACING; break;
        case AW_RECORD_TABLE_ROW:
            // Either the short form that ends a table, or 30 bytes plus four per width, so 38
            // means two widths.
            fits = length == AW_LENGTH_TABLE_END || (length >= 30 && (length - 30) % 4 == 0);
            break;
        case AW_RECORD_COLUMNS: fits = length == AW_LENGTH_COLUMNS || length == AW_LENGTH_COLUMN_CHANGE; break;
        case AW_RECORD_CELL_END: fits = length == AW_LENGTH_CELL_END; break;
        case AW_RECORD_FIELD: fits = length == AW_LENGTH_FIELD; break;
        case AW_RECORD_PAGE_BREAK: fits = length == AW_LENGTH_PAGE_BREAK; break;
        case AW_RECORD_PARAGRAPH_END: fits = length == AW_LENGTH_PARAGRAPH_END; break;
        case AW_RECORD_FONT: fits = length == AW_LENGTH_FONT; break;
        case AW_RECORD_HEADER_FOOTER: fits = length == AW_LENGTH_HEADER_FOOTER; break;
        case AW_RECORD_HYPERLINK:
            fits = length == AW_LENGTH_HYPERLINK_START || length == AW_LENGTH_HYPERLINK_END;
            break;
        case AW_RECORD_LINE_SPACING: fits = length == AW_LENGTH_LINE_SPACING; break;
        case AW_RECORD_TEXT_COLOUR:
            fits = length == AW_LENGTH_TEXT_COLOUR || length == AW_LENGTH_TEXT_COLOUR_DEFAULT;
            break;
        case AW_RECORD_PICTURE: fits = length >= kPictureFixedLength; break;
        case AW_RECORD_SHADING: fits = length == AW_LENGTH_SHADING; break;
        case AW_RECORD_BORDER: fits = length == AW_LENGTH_BORDER; break;
        case AW_RECORD_CHARACTER_SET: fits = length == AW_LENGTH_CHARACTER_SET; break;
        default: return false; // an opcode that is never written
        }
        if (!fits) {
            return false;
        }
        // The fields read below may lie anywhere in the record, so this test must come before the
        // second switch. The break leaves the loop with pos still at the record's first byte,
        // which keeps the whole record unconsumed.
        if (length > left) {
            if (last) {
                return false;
            }
            break; // the rest comes with the next call
        }
        switch (op) {
        case AW_RECORD_TEXT_RUN:
            if (f.u32(5) != length - 9) {
                return false;
            }
            add(op, length, TextView{std::string_view(reinterpret_cast<const char *>(f.at + 9), length - 9)});
            break;
        case AW_RECORD_PARAGRAPH_INDENTS: {
            awhost::ParagraphIndents r{f.i32(5), f.i32(9), f.i32(13), f.u8(17)};
            if (r.alignment > 3) {
                return false;
            }
            add(op, length, r);
            break;
        }
        case AW_RECORD_TAB_STOPS: {
            uint32_t count = (length - 9) / 5;
            if (f.u32(5) != count) {
                return false;
            }
            size_t start = stops_.size();
            for (uint32_t i = 0; i < count; ++i) {
                awhost::TabStop stop{f.u8(9 + 5 * i), f.i32(10 + 5 * i)};
                if (stop.kind > 3) {
                    return false;
                }
                stops_.push_back(stop);
            }
            // Noted before add, while views_.size() is still the index the new record will get.
            // The view stays empty until the loops at the end, since a later push_back can move
            // the arena.
            stopSpans.push_back({views_.size(), start, count});
            add(op, length, TabStopsView{});
            break;
        }
        case AW_RECORD_TAB:
            if (f.u8(5) > 1) {
                return false;
            }
            add(op, length, awhost::Tab{f.u8(5)});
            break;
        case AW_RECORD_CHAR_ATTRIBUTE:
            if (!awhost::isCharAttributeCode(f.i32(5))) {
                return false;
            }
            add(op, length, awhost::CharAttribute{f.i32(5)});
            break;
        case AW_RECORD_PARAGRAPH_SPACING: add(op, length, awhost::ParagraphSpacing{f.i32(5), f.i32(9)}); break;
        case AW_RECORD_TABLE_ROW: {
            TableRowView r;
            if (length == AW_LENGTH_TABLE_END) {
                if (f.u32(5) != 0) {
                    return false;
                }
                r.isTableEnd = true;
                add(op, length, r);
                break;
            }
            uint32_t count = (length - 30) / 4;
            if (f.u32(5) != count) {
                return false;
            }
            size_t start = widths_.size();
            for (uint32_t i = 0; i < count; ++i) {
                widths_.push_back(f.i32(9 + 4 * i));
            }
            awhost::readTableRowTail(f, count, r);
            if (r.reserved != 0 || r.flag != 0) {
                return false;
            }
            widthSpans.push_back({views_.size(), start, count});
            add(op, length, r);
            break;
        }
        case AW_RECORD_COLUMNS: {
            awhost::Columns r = awhost::readColumns(f, length);
            // Two forms share this opcode: a change must hold -1 or 0 in value, the other form
            // must hold 0 in flag.
            if (r.isChange ? r.value != -1 && r.value != 0 : r.flag != 0) {
                return false;
            }
            add(op, length, r);
            break;
        }
        case AW_RECORD_CELL_END: add(op, length, awhost::CellEnd{}); break;
        case AW_RECORD_FIELD:
            if (f.u8(5) != 3 && f.u8(5) != 5) {
                return false;
            }
            add(op, length, awhost::Field{f.u8(5), f.u8(6)});
            break;
        case AW_RECORD_PAGE_BREAK: add(op, length, awhost::PageBreak{}); break;
        case AW_RECORD_PARAGRAPH_END: add(op, length, awhost::ParagraphEnd{}); break;
        case AW_RECORD_FONT: add(op, length, awhost::Font{f.i32(5), f.i32(9)}); break;
        case AW_RECORD_HEADER_FOOTER: {
            awhost::HeaderFooter r{f.u8(5),   f.i32(6),  f.i32(10), f.i32(14), f.i32(18),
                                   f.i32(22), f.i32(26), f.i32(30), f.i32(34)};
            if (r.mode > 2) {
                return false;
            }
            add(op, length, r);
            break;
        }
        case AW_RECORD_HYPERLINK: {
            awhost::Hyperlink r;
            uint8_t marker = f.u8(5);
            if (length == AW_LENGTH_HYPERLINK_START) {
                r.isStart = true;
                r.number = f.i32(6);
                r.colour = f.u32(10);
                r.style = f.i32(14);
                r.reserved = f.i32(18);
                // The colour has to fit in the low 24 bits: 0x00FF8000 passes, 0x01000000 is
                // declined. The end form has marker 0.
                if (marker != 1 || r.reserved != 0 || (r.colour >> 24) != 0) {
                    return false;
                }
            } else if (marker != 0) {
                return false;
            }
            add(op, length, r);
            break;
        }
        case AW_RECORD_LINE_SPACING:
            if (f.u8(5) > 2) {
                return false;
            }
            add(op, length, awhost::LineSpacing{f.u8(5)});
            break;
        case AW_RECORD_TEXT_COLOUR: {
            awhost::TextColour r;
            uint8_t marker = f.u8(5);
            if (length == AW_LENGTH_TEXT_COLOUR) {
                r.colour = f.u32(6);
                if (marker != 0 || (r.colour >> 24) != 0) {
                    return false;
                }
            } else {
                r.isDefault = true;
                if (marker != 2) {
                    return false;
                }
            }
            add(op, length, r);
            break;
        }
        case AW_RECORD_PICTURE: {
            uint32_t nameLength = length - kPictureFixedLength;
            const auto *name = reinterpret_cast<const char *>(f.at + 5);
            uint32_t end = 0;
            // The search may look at name[nameLength], where the NUL belongs and which is still
            // inside the record. With a nameLength of 8, a NUL at 3 stops it at 3 and a missing
            // one lets it run to 9; only 8 is accepted.
            while (end <= nameLength && name[end] != 0) {
                ++end;
            }
            if (end != nameLength) {
                return false;
            }
            // For a record of 91 bytes nameLength is 8 and k is 14: the three numbers are at 14,
            // 18 and 22, the constants fill 26 to 85 and the closing bytes 86 to 90.
            size_t k = 5 + static_cast<size_t>(nameLength) + 1;
            PictureView r{std::string_view(name, nameLength), f.i32(k), f.i32(k + 4), f.i32(k + 8)};
            if (r.flag != 0 && r.flag != 2) {
                return false;
            }
            k += 12;
            for (int32_t expected : kPictureConstants) {
                if (f.i32(k) != expected) {
                    return false;
                }
                k += 4;
            }
            if (f.u8(k) != 0xFF || f.u8(k + 1) != 0 || f.u8(k + 2) != 0 || f.u8(k + 3) != 0 || f.u8(k + 4) != 0) {
                return false;
            }
            add(op, length, r);
            break;
        }
        case AW_RECORD_SHADING:
            if (f.u8(5) > 1) {
                return false;
            }
            add(op, length, awhost::Shading{f.u8(5), f.i32(6)});
            break;
        case AW_RECORD_BORDER:
            if (f.u8(5) > 1) {
                return false;
            }
            add(op, length, awhost::Border{f.u8(5), f.i32(6)});
            break;
        case AW_RECORD_CHARACTER_SET:
            if (f.i32(5) != AW_CHARACTER_SET) {
                return false;
            }
            add(op, length, awhost::CharacterSet{f.i32(5)});
            break;
        // Not reached, as the first switch turns away other opcodes; a new kind needs a case in
        // both switches.
        default: return false;
        }
        pos += length;
    }
    // The arenas have stopped growing, so pointers into them now hold until the next decode clears
    // or refills them.
    for (const ArenaSpan &s : stopSpans) {
        std::get<TabStopsView>(views_[s.view].data).stops =
            std::span<const awhost::TabStop>(stops_.data() + s.start, s.count);
    }
    for (const ArenaSpan &s : widthSpans) {
        std::get<TableRowView>(views_[s.view].data).widths =
            std::span<const int32_t>(widths_.data() + s.start, s.count);
    }
    consumed_ = pos;
    return true;
}

// Decodes from the first byte again, including what the fast pass had accepted. The host kit is
// told neither base nor last, so this method makes up for both: it takes back what a later call
// may complete and shifts the offsets.
void RecordDecoder::readByHostKit(std::span<const uint8_t> bytes, size_t base, bool last) {
    hostDecoded_ = awhost::decodeRecords(bytes);
    std::vector<awhost::Record> &records = hostDecoded_.records;
    consumed_ = bytes.size();
    if (hostDecoded_.decodedBytes < bytes.size()) {
        // Decoding stopped at a fault of structure, the last problem.  A
        // record cut off by the end of these bytes may yet be completed.
        const awhost::Problem &stop = hostDecoded_.problems.back();
        // Not a fault yet: the report is dropped and the cut record stays unconsumed. In the last
        // bytes the same fault is kept and breaks the structure.
        if (!last && stop.fault == awhost::Fault::Truncated) {
            hostDecoded_.problems.pop_back();
        } else {
            broken_ = true;
        }
        consumed_ = hostDecoded_.decodedBytes;
    } else if (!last && !records.empty() && records.back().is<awhost::Filler>()) {
        // This offset is where the run starts, still without base. Were the record kept, 3 filler
        // bytes here and 4 in the next call would become two records instead of one of 7.
        consumed_ = records.back().offset; // the run may go on in the next call
        records.pop_back();
    }
    // After a fault of structure there is nothing for a next call to continue, so all the bytes
    // count as taken, replacing the shorter count set above.
    if (broken_) {
        consumed_ = bytes.size();
    }
    views_.clear();
    for (const awhost::Record &record : records) {
        RecordView view = viewOf(record);
        view.offset += base;
        views_.push_back(view);
    }
    for (awhost::Problem problem : hostDecoded_.problems) {
        problem.offset += base;
        problems_.push_back(std::move(problem));
    }
}

} // namespace awconvert
