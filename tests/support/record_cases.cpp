/*
 * Builds the fixed table of record cases that recordCases() hands out. An entry pairs a stored
 * call of an aw:: writer with the expected bytes, the expected decoded value and its text; these
 * are spelled out separately, so none is computed from another. The bytes open with a head of one
 * opcode byte and a four-byte length that counts the whole record, head included; filler alone has
 * no head. Small helpers make the longer inputs. Nothing is written or decoded here: the table is
 * built on the first request, and the calls run when a test invokes them.
 */
#include "record_cases.h"

#include "byte_builder.h"
#include "core/output.h"

namespace awtest {

namespace {

using awhost::RecordData;

// The length is the sum of the parts: head 5, terminator 1, six i32 values 24, eight zero values
// 32, four more values 16 and five closing bytes 5, which makes 83 plus the name. The name "12"
// gives 85. A field added below must be added to the 83 as well.
std::vector<uint8_t> pictureBytes(std::string_view name, int32_t width, int32_t height, int32_t flag) {
    ByteBuilder b;
    b.head(AW_RECORD_PICTURE, static_cast<uint32_t>(83 + name.size())).text(name).u8(0);
    b.i32(width).i32(height).i32(flag).i32(0).i32(100).i32(100);
    for (int i = 0; i < 8; ++i) {
        b.i32(0);
    }
    b.i32(180).i32(0).i32(180).i32(0).u8(0xFF).u8(0).u8(0).u8(0).u8(0);
    return b.bytes();
}

// The second position has four different bytes, so a writer or decoder that swaps or drops one of
// them cannot pass by luck. It reads 16909060 in decimal, which is what the case's text shows.
aw::TabSet twoTabs() {
    aw::TabSet tabs{};
    tabs.count = 2;
    tabs.kinds[0] = 0;
    tabs.positions[0] = 720;
    tabs.kinds[1] = 3;
    tabs.positions[1] = 0x01020304;
    return tabs;
}

// The list must fit into cellWidths; the cases here pass two widths and none. Fields not set below
// stay zero, and the expected record relies on that for the values after the margins.
aw::TableRowState row(std::vector<int32_t> widths) {
    aw::TableRowState r{};
    r.rowCellCount = static_cast<int32_t>(widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
        r.cellWidths[i] = widths[i];
    }
    // Four different margins make a swapped pair visible; the record carries them in the order
    // left, top, right, bottom.
    r.rowLeftMargin = 101;
    r.rowTopMargin = 102;
    r.rowRightMargin = 103;
    r.rowBottomMargin = 104;
    return r;
}

// No two values are equal, so a mixed-up field changes the bytes. Right and bottom differ from
// left and top for that reason.
aw::SectionRecord section() {
    aw::SectionRecord s{};
    s.pageWidth = 12240;
    s.pageHeight = 15840;
    s.leftMargin = 1800;
    s.topMargin = 1440;
    s.rightMargin = 1700;
    s.bottomMargin = 1400;
    return s;
}

std::vector<RecordCase> makeCases() {
    std::vector<RecordCase> cases;
    // The builder is usually a temporary that lives only until the call ends, so its bytes go into
    // the case's own vector here.
    auto add = [&](std::string name, std::function<void(ReaderContext *)> write, const ByteBuilder &bytes,
                   RecordData decoded, std::string text) {
        cases.push_back({std::move(name), std::move(write), bytes.bytes(), std::move(decoded), std::move(text)});
    };

    // Opcodes are given as numbers in these cases, not through the AW_RECORD constants, so a
    // changed constant shows up as a mismatch. The length is head 5, count 4 and one character:
    // 10.
    add(
        "TextRunOneByte", [](ReaderContext *c) { aw::writeTextRun(c, "A", 1); },
        ByteBuilder().head(0x00, 10).u32(1).text("A"), awhost::TextRun{"A"}, "TextRun \"A\"");
    // An empty run is still a full record: the count of 0 is written, which gives 5 + 4 = 9 bytes.
    add(
        "TextRunEmpty", [](ReaderContext *c) { aw::writeTextRun(c, "", 0); }, ByteBuilder().head(0x00, 9).u32(0),
        awhost::TextRun{""}, "TextRun \"\"");
    // The quote and the byte above 0x7f go into the record unchanged, three bytes in all. Only the
    // text form escapes them, as a backslash with a quote and as \xe9.
    add(
        "TextRunEightBit", [](ReaderContext *c) { aw::writeTextRun(c, "a\"\xe9", 3); },
        ByteBuilder().head(0x00, 12).u32(3).text("a\"\xe9"), awhost::TextRun{"a\"\xe9"}, "TextRun \"a\\\"\\xe9\"");
    add(
        "ParagraphIndents", [](ReaderContext *c) { aw::writeParagraphIndents(c, 720, -360, 1440, 3); },
        ByteBuilder().head(0x01, 18).i32(720).i32(-360).i32(1440).u8(3), awhost::ParagraphIndents{720, -360, 1440, 3},
        "ParagraphIndents left=720 right=-360 first=1440 align=justified");
    // Each stop takes five bytes, its kind and then its position, so two stops make 5 + 4 + 2 * 5
    // = 19.
    add(
        "TabStopsTwo", [](ReaderContext *c) { aw::writeTabStops(c, twoTabs()); },
        ByteBuilder().head(0x02, 19).u32(2).u8(0).i32(720).u8(3).i32(0x01020304),
        awhost::TabStops{{{0, 720}, {3, 0x01020304}}}, "TabStops [left@720 decimal@16909060]");
    add(
        "TabStopsNone", [](ReaderContext *c) { aw::writeTabStops(c, aw::TabSet{}); },
        ByteBuilder().head(0x02, 9).u32(0), awhost::TabStops{}, "TabStops []");
    add(
        "Tab", [](ReaderContext *c) { aw::writeTab(c, 1); }, ByteBuilder().head(0x03, 6).u8(1), awhost::Tab{1},
        "Tab leader=1");
    // The writer gets the constant while the expected bytes hold its number, which pins the
    // constant's value too.
    add(
        "CharAttributeOn", [](ReaderContext *c) { aw::writeCharAttribute(c, AW_ATTR_BOLD_ON); },
        ByteBuilder().head(0x04, 9).i32(0x8001), awhost::CharAttribute{0x8001}, "CharAttribute bold on");
    add(
        "CharAttributeOff", [](ReaderContext *c) { aw::writeCharAttribute(c, AW_ATTR_LOWERED_OFF); },
        ByteBuilder().head(0x04, 9).i32(0x20), awhost::CharAttribute{0x20}, "CharAttribute lowered off");
    add(
        "ParagraphSpacing", [](ReaderContext *c) { aw::writeParagraphSpacing(c, 240, -1); },
        ByteBuilder().head(0x05, 13).i32(240).i32(-1), awhost::ParagraphSpacing{240, -1},
        "ParagraphSpacing before=240 after=-1");
    // The length is 5 + 4 for the count, 2 * 4 for the widths, 16 for the margins and 5 for the
    // closing zero value and byte: 38.
    add(
        "TableRowTwoCells",
        [](ReaderContext *c) {
            aw::writeTableRow(c, row({1440, 2880}));
        },
        ByteBuilder().head(0x06, 38).u32(2).i32(1440).i32(2880).i32(101).i32(102).i32(103).i32(104).i32(0).u8(0),
        awhost::TableRow{false, {1440, 2880}, 101, 102, 103, 104, 0, 0},
        "TableRow cells=[1440,2880] margins=101,102,103,104");
    // A row without cells keeps its margins and closing fields, so it is 30 bytes long. Its count
    // of 0 equals that of the table end below, and only the length tells the two apart.
    add(
        "TableRowNoCells", [](ReaderContext *c) { aw::writeTableRow(c, row({})); },
        ByteBuilder().head(0x06, 30).u32(0).i32(101).i32(102).i32(103).i32(104).i32(0).u8(0),
        awhost::TableRow{false, {}, 101, 102, 103, 104, 0, 0}, "TableRow cells=[] margins=101,102,103,104");
    // Shares opcode 0x06 with the rows but stops after the count. The decoder must set the end
    // flag from that, not from the zero count alone.
    add(
        "TableEnd", [](ReaderContext *c) { aw::writeTableEnd(c); }, ByteBuilder().head(0x06, 9).u32(0),
        awhost::TableRow{true, {}, 0, 0, 0, 0, 0, 0}, "TableRow end");
    // Opcode 0x07 has two forms: this one of 14 bytes, and the change of 9 bytes in the next two
    // cases, whose single value lands in the last decoded field.
    add(
        "Columns", [](ReaderContext *c) { aw::writeColumns(c, 2, 0, 720); },
        ByteBuilder().head(0x07, 14).i32(2).u8(0).i32(720), awhost::Columns{false, 2, 0, 720, 0},
        "Columns count=2 flag=0 spacing=720");
    add(
        "ColumnNext", [](ReaderContext *c) { aw::writeColumnChange(c, -1); }, ByteBuilder().head(0x07, 9).i32(-1),
        awhost::Columns{true, 0, 0, 0, -1}, "Columns next column");
    add(
        "ColumnSingle", [](ReaderContext *c) { aw::writeColumnChange(c, 0); }, ByteBuilder().head(0x07, 9).i32(0),
        awhost::Columns{true, 0, 0, 0, 0}, "Columns single column");
    add(
        "CellEnd", [](ReaderContext *c) { aw::writeCellEnd(c); }, ByteBuilder().head(0x08, 5), awhost::CellEnd{},
        "CellEnd");
    add(
        "Field", [](ReaderContext *c) { aw::writeField(c, 5, 7); }, ByteBuilder().head(0x0a, 7).u8(5).u8(7),
        awhost::Field{5, 7}, "Field date format=7");
    // Filler has neither length nor payload: each unit is the bare byte 0x0b. The host's decoder
    // must gather the run of three into one Filler.
    add(
        "Filler", [](ReaderContext *c) { aw::writeFiller(c, 3); }, ByteBuilder().repeat(0x0b, 3), awhost::Filler{3},
        "Filler x3");
    add(
        "PageBreak", [](ReaderContext *c) { aw::writePageBreak(c); }, ByteBuilder().head(0x0c, 5), awhost::PageBreak{},
        "PageBreak");
    add(
        "ParagraphEnd", [](ReaderContext *c) { aw::writeParagraphEnd(c); }, ByteBuilder().head(0x0d, 5),
        awhost::ParagraphEnd{}, "ParagraphEnd");
    add(
        "Font", [](ReaderContext *c) { aw::writeFont(c, 0x01020304, 24); },
        ByteBuilder().head(0x0f, 13).i32(0x01020304).i32(24), awhost::Font{0x01020304, 24},
        "Font handle=16909060 size=24");
    add(
        "HeaderFooter", [](ReaderContext *c) { aw::writeHeaderFooter(c, 1, section(), 0, -1); },
        ByteBuilder().head(0x10, 38).u8(1).i32(12240).i32(15840).i32(1800).i32(1440).i32(1700).i32(1400).i32(0).i32(-1),
        awhost::HeaderFooter{1, 12240, 15840, 1800, 1440, 1700, 1400, 0, -1},
        "HeaderFooter mode=1 page=12240x15840 margins=1800,1440,1700,1400 header=0 footer=-1");
    // The last i32 is 0 although the call passes nothing for it. The length is 5 + 1 + 4 * 4 = 22,
    // while the end form below is a single zero byte after the head.
    add(
        "HyperlinkStart", [](ReaderContext *c) { aw::writeHyperlinkStart(c, 1, 0x990000, 3); },
        ByteBuilder().head(0x11, 22).u8(1).i32(1).u32(0x990000).i32(3).i32(0),
        awhost::Hyperlink{true, 1, 0x990000, 3, 0}, "Hyperlink start #1 colour=0x990000 style=3");
    add(
        "HyperlinkEnd", [](ReaderContext *c) { aw::writeHyperlinkEnd(c); }, ByteBuilder().head(0x11, 6).u8(0),
        awhost::Hyperlink{}, "Hyperlink end");
    add(
        "LineSpacing", [](ReaderContext *c) { aw::writeLineSpacing(c, 2); }, ByteBuilder().head(0x12, 6).u8(2),
        awhost::LineSpacing{2}, "LineSpacing class=2");
    // Red is 255 in the lowest byte, blue 255 in the third.
    add(
        "TextColourRed", [](ReaderContext *c) { aw::writeTextColour(c, 0x0000FF); },
        ByteBuilder().head(0x13, 10).u8(0).u8(0xFF).u8(0).u8(0).u8(0), awhost::TextColour{false, 0x0000FF},
        "TextColour 0x0000ff");
    // After the leading 0 byte the colour goes out lowest byte first, so 0xFF0000 becomes 00 00 FF
    // 00.
    add(
        "TextColourBlue", [](ReaderContext *c) { aw::writeTextColour(c, 0xFF0000); },
        ByteBuilder().head(0x13, 10).u8(0).u8(0).u8(0).u8(0xFF).u8(0), awhost::TextColour{false, 0xFF0000},
        "TextColour 0xff0000");
    // The default form has the byte 2 and no colour bytes, hence 6 bytes instead of 10.
    add(
        "TextColourDefault", [](ReaderContext *c) { aw::writeDefaultTextColour(c); }, ByteBuilder().head(0x13, 6).u8(2),
        awhost::TextColour{true, 0}, "TextColour default");
    add(
        "Picture", [](ReaderContext *c) { aw::writePicture(c, "12", 720, 360, 2); },
        ByteBuilder().raw(pictureBytes("12", 720, 360, 2)), awhost::Picture{"12", 720, 360, 2},
        "Picture \"12\" 720x360 flag=2");
    // Even an empty name keeps its terminator, so this is the shortest picture record, at 83
    // bytes.
    add(
        "PictureUnnamed", [](ReaderContext *c) { aw::writePicture(c, "", 1, 2, 0); },
        ByteBuilder().raw(pictureBytes("", 1, 2, 0)), awhost::Picture{"", 1, 2, 0}, "Picture \"\" 1x2 flag=0");
    add(
        "Shading", [](ReaderContext *c) { aw::writeShading(c, 1, 1000); }, ByteBuilder().head(0x17, 10).u8(1).i32(1000),
        awhost::Shading{1, 1000}, "Shading cell handle=1000");
    add(
        "Border", [](ReaderContext *c) { aw::writeBorder(c, 0, -1); }, ByteBuilder().head(0x18, 10).u8(0).i32(-1),
        awhost::Border{0, -1}, "Border paragraph handle=-1");
    // The writer takes no code; the 7 in the bytes is its fixed output.
    add(
        "CharacterSet", [](ReaderContext *c) { aw::writeCharacterSet(c); }, ByteBuilder().head(0x1b, 9).i32(7),
        awhost::CharacterSet{7}, "CharacterSet code=7");
    return cases;
}

} // namespace

// The static is built on the first call, so the table is ready even when another file asks for it
// during its own static initialisation. Later calls return the same vector, and references into it
// stay valid until the program ends.
const std::vector<RecordCase> &recordCases() {
    static const std::vector<RecordCase> cases = makeCases();
    return cases;
}

} // namespace awtest
