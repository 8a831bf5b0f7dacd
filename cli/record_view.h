// One record of the reader's output as awconvert passes it around: the
// host kit's record kinds, except that text, names, tab stops and cell
// widths are views of bytes that stay where they were decoded.  A view
// lives as long as the fill call it came from (see record_decoder.h); what
// must outlive the call is copied out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "records.h"

namespace awconvert {

struct TextView {
    std::string_view text;
};
struct TabStopsView {
    std::span<const awhost::TabStop> stops;
};
struct TableRowView {
    bool isTableEnd = false;
    std::span<const int32_t> widths;
    int32_t leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    int32_t reserved = 0;
    uint8_t flag = 0;
};
struct PictureView {
    std::string_view name;
    int32_t width = 0, height = 0;
    int32_t flag = 0;
};

// The alternatives stand in the order of awhost::RecordData.
using RecordViewData =
    std::variant<TextView, awhost::ParagraphIndents, TabStopsView, awhost::Tab, awhost::CharAttribute,
                 awhost::ParagraphSpacing, TableRowView, awhost::Columns, awhost::CellEnd, awhost::Field,
                 awhost::Filler, awhost::PageBreak, awhost::ParagraphEnd, awhost::Font, awhost::HeaderFooter,
                 awhost::Hyperlink, awhost::LineSpacing, awhost::TextColour, PictureView, awhost::Shading,
                 awhost::Border, awhost::CharacterSet>;
static_assert(std::variant_size_v<RecordViewData> == std::variant_size_v<awhost::RecordData>);

struct RecordView {
    uint8_t opcode = 0;
    uint32_t length = 0; // the length field; for a filler run, the bytes of the run
    size_t offset = 0;   // where the record starts in its stream
    RecordViewData data;

    template <typename T> bool is() const { return std::holds_alternative<T>(data); }
    template <typename T> const T *get() const { return std::get_if<T>(&data); }
};

// A view of a record the host kit decoded; it lives as long as the record.
RecordView viewOf(const awhost::Record &record);
// The record a view shows, owning its bytes.
awhost::Record toRecord(const RecordView &view);

} // namespace awconvert
