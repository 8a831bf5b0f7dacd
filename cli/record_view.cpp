/*
 * Converts between records that own their text and lists and views that only point at them. viewOf
 * and toRecord carry over the opcode, length and offset and visit the variant to convert the
 * payload: ToView borrows from the record, ToRecord makes copies.
 */
#include "record_view.h"

#include <string>
#include <vector>

namespace awconvert {

namespace {

struct ToView {
    RecordViewData operator()(const awhost::TextRun &r) const { return TextView{r.text}; }
    RecordViewData operator()(const awhost::TabStops &r) const { return TabStopsView{r.stops}; }
    RecordViewData operator()(const awhost::TableRow &r) const {
        return TableRowView{r.isTableEnd,  r.widths,       r.leftMargin, r.topMargin,
                            r.rightMargin, r.bottomMargin, r.reserved,   r.flag};
    }
    RecordViewData operator()(const awhost::Picture &r) const { return PictureView{r.name, r.width, r.height, r.flag}; }
    // Taken by the kinds without an overload above, whose type is the same in both variants. A
    // kind whose view differs from its record needs an overload here and in ToRecord.
    template <typename Plain> RecordViewData operator()(const Plain &r) const { return r; }
};

struct ToRecord {
    awhost::RecordData operator()(const TextView &r) const { return awhost::TextRun{std::string(r.text)}; }
    awhost::RecordData operator()(const TabStopsView &r) const {
        return awhost::TabStops{std::vector<awhost::TabStop>(r.stops.begin(), r.stops.end())};
    }
    awhost::RecordData operator()(const TableRowView &r) const {
        awhost::TableRow row;
        row.isTableEnd = r.isTableEnd;
        row.widths.assign(r.widths.begin(), r.widths.end());
        row.leftMargin = r.leftMargin;
        row.topMargin = r.topMargin;
        row.rightMargin = r.rightMargin;
        row.bottomMargin = r.bottomMargin;
        row.reserved = r.reserved;
        row.flag = r.flag;
        return row;
    }
    awhost::RecordData operator()(const PictureView &r) const {
        return awhost::Picture{std::string(r.name), r.width, r.height, r.flag};
    }
    template <typename Plain> awhost::RecordData operator()(const Plain &r) const { return r; }
};

} // namespace

// The record must outlive the view, and its text and lists must not change meanwhile.
RecordView viewOf(const awhost::Record &record) {
    return RecordView{record.opcode, record.length, record.offset, std::visit(ToView{}, record.data)};
}

// The result owns copies, so it may outlive the bytes the view points into.
awhost::Record toRecord(const RecordView &view) {
    return awhost::Record{view.opcode, view.length, view.offset, std::visit(ToRecord{}, view.data)};
}

} // namespace awconvert
