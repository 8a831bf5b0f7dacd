/*
 * Turns a byte string into a marked-up document, taking each decision from the next bytes. Choices
 * hands out the decisions, and Generator's small helpers build numbers, names, attributes and text
 * from them. The tag writers put these together and send each finished line through line(), which
 * may damage it before adding it to the shared output. document() fixes the outer order: styles,
 * flow, header and footer blocks, footnotes, objects. section() and field() record the names they
 * refer to, so the flow must be written before the blocks and footnotes that give those names a
 * body.
 */
#include "markup_generator.h"

#include <string_view>
#include <vector>

#include "scanner/keywords.h"
#include "scanner/tags.h"

namespace awrobust {

namespace {

// The choices, one byte at a time; 0 once they run out.
class Choices {
public:
    explicit Choices(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Past the end this gives 0 without moving on, so a generator may ask for as many choices as
    // it likes. A real 0 byte looks the same; only exhausted() tells the two apart.
    uint32_t byte() { return next_ < bytes_.size() ? bytes_[next_++] : 0; }
    bool exhausted() const { return next_ >= bytes_.size(); }
    // 0 .. n-1.
    uint32_t below(uint32_t n) { return n <= 1 ? 0 : (n <= 256 ? byte() % n : (byte() << 8 | byte()) % n); }
    // True with the chance 1 in n.
    bool oneIn(uint32_t n) { return below(n) == n - 1; }
    // With no bytes left this picks items[0], so the first entry of every table is its fallback.
    // An entry listed twice is twice as likely. The result refers into the array: when a braced
    // list is passed, copy the value within the same expression, since the list is gone
    // afterwards.
    template <typename T, size_t N> const T &of(const T (&items)[N]) { return items[below(N)]; }

private:
    std::span<const uint8_t> bytes_;
    size_t next_ = 0;
};

// The well-formed line stands first because exhausted input selects it; the later ones change the
// keyword, the version or the spacing, or leave parts out.
constexpr std::string_view kStartLines[] = {
    "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT",
    "*START WORDS VERSION=430/320 ENCODING=7BIT",
    "*BEGIN WORDS VERSION=400/320 ENCODING=7BIT",
    "*BEGIN WORDS VERSION=412/2",
    "*BEGIN WORDS VERSION=-7",
    "*BEGIN WORDS",
    "*START WORDS VERSION=",
    "*BEGIN  VERSION=430",
};

// Names that differ only in case, and one of 45 characters, put name matching and length limits to
// work.
constexpr std::string_view kStyleNames[] = {
    "Normal", "Body", "Heading", "Cell", "Quote", "normal", "A style name longer than twenty-nine characters", ""};
constexpr std::string_view kColourNames[] = {"Black", "Red",          "Blue 87", "Grey 50",
                                             "White", "Harbour Blue", "red",     "A colour name of many letters"};
constexpr std::string_view kFaces[] = {"Times New Roman",
                                       "Helvetica",
                                       "Helvetica Narrow",
                                       "LotusLineDraw",
                                       "ITC Zapf Dingbats (D1)",
                                       "Courier",
                                       "A font name that is longer than its field"};
constexpr std::string_view kBlockNames[] = {"Head", "Foot", "First", "Even Head", "Even Foot", "Missing"};
constexpr std::string_view kFootnoteNames[] = {"fn1", "fn2", "a", "a name longer than fifteen", ""};
constexpr std::string_view kObjectNames[] = {"Map", "Chart", "object", "Lighthouse", "map"};
constexpr std::string_view kWords[] = {"the ",       "harbour ", "quay", " ",    "lighthouse, ", "a",
                                       "\t",         "<RS",      "<CE",  "<P",   "<E_F>",        "start_footnote",
                                       "<end_data>", ">",        "<",    "-pass"};
// Pieces go into a text run as they stand. A lone backslash picked last ends up directly before
// the run's closing quote, and two entries break the line after a backslash and go on with a
// space.
constexpr std::string_view kEscapes[] = {"\\\"", "\\\\", "\\n", "^aj",   "^ia",     "^oj", "^pp",
                                         "^^",   "^ab",  "^",   "\\\n ", "\\\r\n ", "\\",  "^a"};
constexpr std::string_view kJunkLines[] = {
    "",
    "plain text without a tag",
    "  <T \"indented\">",
    "<unknown tag>",
    "<",
    "<>",
    "*",
    "<##>",
    "<Applix Words>",
    "<start_vars>",
    "<V x>",
    "<end_vars>",
    "<series>",
    "<asc>",
    "<S_G>",
    "<E_G>",
    "<staq_glossary>",
    "<end_glossary>",
    "<WP400>",
    "<start_flow>",
    "<end_styles>",
    "<Globals>",
    "<style \"Late\" bold>",
    "<color \"Late\":0:0:0:0>",
    "*END WORDS",
    "<end_documents>",
};

// attributes() draws from here now and then, so that a tag also meets keywords meant for other
// tags.
const aw::KeywordTable *const kAttributeTables[] = {&aw::kStyleKeywords, &aw::kSectionKeywords, &aw::kCellKeywords,
                                                    &aw::kFieldKeywords, &aw::kPictureKeywords, &aw::kGlobalsKeywords};

class Generator {
public:
    explicit Generator(std::span<const uint8_t> bytes) : c_(bytes) {}

    // Call it once per object: the output and the recorded names are added to and never cleared.
    std::string document();

private:
    // Small numbers, signed and now and then extreme.
    std::string number() {
        // Cases 4 and 5 give the largest signed 32-bit value and one far beyond 32 bits. Case 3
        // can give "-0", and case 6 gives 0, 250, 500 or 750.
        switch (c_.below(8)) {
        case 0: return "0";
        case 1: return std::to_string(c_.below(100));
        case 2: return std::to_string(c_.below(20000));
        case 3: return "-" + std::to_string(c_.below(5000));
        case 4: return "2147483647";
        case 5: return "99999999999";
        case 6: return std::to_string(c_.below(4) * 250);
        default: return std::to_string(c_.below(1500));
        }
    }

    // Adds the quotes and nothing else; a quote or backslash inside the text is not escaped.
    std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
    std::string colour() { return c_.oneIn(3) ? quoted(c_.of(kColourNames)) : std::string(c_.of(kColourNames)); }

    // name:number:text1:text2 and its shorter forms, for a keyword of the table.
    std::string attribute(const aw::KeywordTable &table) {
        // The table needs at least one row, because a count of 0 would still pick row 0.
        std::string name(table.rows[c_.below(static_cast<uint32_t>(table.count))].keyword);
        // One keyword in eight is written in capitals, changing only the letters a to z, to try
        // matching that ignores case or does not.
        if (c_.oneIn(8)) {
            for (char &ch : name) {
                ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
            }
        }
        switch (c_.below(6)) {
        case 0: return name;
        case 1: return name + ":" + number();
        case 2: return name + ":" + number() + ":" + std::to_string(c_.below(3)) + ":" + colour();
        case 3: return name + ":" + number() + ":" + colour() + ":" + colour();
        case 4: return name + ":" + quoted(c_.of(kFaces));
        default: return name + ":" + colour();
        }
    }

    // Writes 0 to most attributes, each with a space in front, so the result can follow a tag name
    // directly and an empty result leaves the tag intact.
    std::string attributes(const aw::KeywordTable &table, uint32_t most) {
        std::string out;
        for (uint32_t n = c_.below(most + 1); n > 0; --n) {
            out += " " + (c_.oneIn(16) ? attribute(*c_.of(kAttributeTables)) : attribute(table));
        }
        return out;
    }

    std::string text() {
        std::string out;
        for (uint32_t n = c_.below(12); n > 0; --n) {
            switch (c_.below(4)) {
            case 0: out += c_.of(kEscapes); break;
            // Seven times in eight the run has 0 to 39 letters, otherwise 3000 to 5999, so one
            // text tag can become far longer than an ordinary line.
            case 1: out += std::string(c_.below(8) == 7 ? 3000 + c_.below(3000) : c_.below(40), 'x'); break;
            default: out += c_.of(kWords); break;
            }
        }
        return out;
    }

    void line(std::string text);
    void textTag();
    void paragraph();
    void field();
    void table();
    void section();
    void bodyElement(int depth);
    void body(uint32_t most, int depth);

    Choices c_;
    std::string out_;
    // Names in the order they were referred to, repeats included; document() writes the bodies
    // from this list and from footnotes_.
    std::vector<std::string> blocks_;
    std::vector<std::string> footnotes_;
};

// One line, now and then damaged.
void Generator::line(std::string text) {
    // A byte that leaves 23 when divided by 24, such as 47, damages the line. Exhausted input
    // gives 0 and therefore never does.
    if (c_.oneIn(24)) {
        switch (c_.below(6)) {
        // The + 1 lets the cut keep anything from nothing to the whole line, and also keeps the
        // range valid for an empty text.
        case 0: text = text.substr(0, c_.below(static_cast<uint32_t>(text.size()) + 1)); break;
        case 1:
            if (!text.empty() && text.back() == '>') {
                text.pop_back();
            }
            break;
        case 2: text += "\r"; break;
        case 3: text.insert(c_.below(static_cast<uint32_t>(text.size()) + 1), 1, static_cast<char>(c_.byte())); break;
        case 4: text += " " + std::string(c_.below(2) ? 1100 : 5000, 'y'); break;
        default: text.insert(0, std::string(c_.below(5) + 1, ' ')); break;
        }
    }
    out_ += text;
    // Once in 64 the line break is left out, so the next line runs on from this one.
    if (!c_.oneIn(64)) {
        out_ += "\n";
    }
}

void Generator::textTag() {
    std::string keyword = c_.oneIn(4) ? "text" : "T";
    line("<" + keyword + " \"" + text() + "\"" + attributes(aw::kStyleKeywords, 4) + (c_.oneIn(2) ? " >" : ">"));
}

void Generator::paragraph() {
    // The runs come first and the paragraph tag after them, so the tag closes a paragraph of 0 to
    // 3 runs.
    for (uint32_t n = c_.below(4); n > 0; --n) {
        textTag();
    }
    std::string keyword = c_.oneIn(4) ? "para" : "P";
    line("<" + keyword + " " + quoted(c_.of(kStyleNames)) + attributes(aw::kStyleKeywords, 4) + ">");
}

// Writes the start tag, the instruction, the value tag, up to two result runs and the end tag. The
// switch covers the start and instruction; the lines after it are shared by all kinds but the
// picture.
void Generator::field() {
    std::string start = c_.oneIn(4) ? "start_field" : "S_F";
    switch (c_.below(7)) {
    case 0: // a date
        line("<" + start + " outdated >");
        line("<T \"" + std::string(c_.oneIn(2) ? "date " : "DATE ") + std::to_string(c_.below(10)) + "\">");
        break;
    case 1: // a page number by instruction
        line("<" + start + ">");
        line("<T \"page_number\">");
        break;
    case 2: // a typed field
        line("<" + start + " fieldtype:" + std::to_string(c_.oneIn(2) ? 19 : c_.below(30)) + " >");
        line("<T \"page\">");
        break;
    case 3: { // a hyperlink
        line("<" + start + " fieldtype:16 >");
        std::string jump = c_.oneIn(3) ? "" : "#" + std::string(c_.of(kWords));
        // The inner quotes are written with a backslash so that they stay inside the text run.
        // With the word "quay" and the file "/tmp" the instruction passes \"#quay\" and then
        // \"/tmp\"; one time in four the second argument is missing altogether.
        std::string file = c_.oneIn(2) ? "" : (c_.oneIn(2) ? "/tmp" : "missing.aw\\\\");
        line("<T \"macro \\\"WP_HYPERLINK@\\\" -pass \\\"" + jump + "\\\"" +
             (c_.oneIn(4) ? std::string() : " -pass \\\"" + file + "\\\"") + "\">");
        break;
    }
    case 4: { // a footnote reference
        std::string name(c_.of(kFootnoteNames));
        // Recorded so that document() can write a body for it after the flow; a name referred to
        // twice is listed twice.
        footnotes_.push_back(name);
        line("<" + start + " footnote " + quoted(name) + ">");
        break;
    }
    case 5: { // a picture
        // 201 is listed twice to be chosen in two cases of five, and it is also what exhausted
        // input gives.
        uint32_t doctype = c_.of({201u, 201u, 5u, 200u, 203u});
        line("<" + start + " doctype:" + std::to_string(doctype) + " >");
        line("<FV>");
        line("<picture " + quoted(c_.of(kObjectNames)) + attributes(aw::kPictureKeywords, 4) +
             (c_.oneIn(2) ? " xScale:0.5 yScale:" + number() : "") + " >");
        line("<E_F>");
        // The picture has already written its value and end tags, so it must skip the shared
        // ending below.
        return;
    }
    default:
        line("<" + start + attributes(aw::kFieldKeywords, 3) + " >");
        if (c_.oneIn(3)) {
            line("<" + start + " date\n  apptype:2 >"); // a start tag over two lines
        }
        break;
    }
    line(c_.oneIn(5) ? "<field_value>" : "<FV>");
    for (uint32_t n = c_.below(3); n > 0; --n) {
        textTag();
    }
    line(c_.oneIn(5) ? "<end_field>" : "<E_F>");
}

void Generator::table() {
    for (uint32_t rows = c_.below(4) + 1; rows > 0; --rows) {
        line("<RS" + attributes(aw::kCellKeywords, 1) + ">");
        // A row usually has 0 to 4 cells and once in sixteen 70. The loop does not stop when the
        // bytes run out; the remaining cells are then filled with default paragraphs.
        uint32_t cells = c_.oneIn(16) ? 70 : c_.below(5);
        for (uint32_t i = 0; i < cells; ++i) {
            if (!c_.oneIn(4)) {
                paragraph();
            }
            // Only the final cell of the final row can carry the mark, and one time in four it
            // goes without. A final row with no cells leaves the table unmarked.
            bool last = rows == 1 && i + 1 == cells && !c_.oneIn(4);
            line("<CE" + attributes(aw::kCellKeywords, 5) + (last ? " last" : "") + " >");
        }
    }
}

void Generator::section() {
    std::string attrs;
    for (uint32_t n = c_.below(8); n > 0; --n) {
        // The index runs from 0 to 28, so the section table must keep at least 29 rows.
        const aw::KeywordEntry &row = aw::kSectionKeywords.rows[c_.below(29)];
        std::string name(row.keyword);
        // References are recognised by their keyword containing "header" or "footer". They take a
        // block name where other keywords take a number, and only the form with a name is recorded
        // for a body.
        bool reference = name.find("header") != std::string::npos || name.find("footer") != std::string::npos;
        if (reference) {
            if (c_.oneIn(3)) {
                attrs += " " + name + ":Inherit";
            } else {
                std::string block(c_.of(kBlockNames));
                blocks_.push_back(block);
                attrs += " " + name + ":Normal " + quoted(block);
            }
        } else {
            attrs += " " + name + (c_.oneIn(4) ? "" : ":" + number());
        }
    }
    line("<section " + attrs + ">");
}

void Generator::bodyElement(int depth) {
    // Paragraphs take six of the sixteen values, 0 among them. Value 13 mostly writes nothing, and
    // once in eight a stray footnote end.
    switch (c_.below(16)) {
    case 0:
    case 1:
    case 2:
    case 3: paragraph(); break;
    case 4: textTag(); break;
    case 5:
    case 6: field(); break;
    case 7:
        if (depth < 2) {
            table();
        }
        break;
    case 8: section(); break;
    case 9: line(c_.oneIn(2) ? "<page_break>" : "<column_break>"); break;
    case 10:
        line("<start_eval_value>");
        paragraph();
        line("<end_eval_value>");
        break;
    case 11: line(std::string(c_.of(kJunkLines))); break;
    case 12:
        if (c_.oneIn(4)) {
            line(c_.oneIn(2) ? "<start_hdrftr \"Body\">" : "<end_hdrftr>");
        } else {
            line("<" + std::string(aw::kTagKeywords[c_.below(aw::kTagCount)]) + attributes(aw::kStyleKeywords, 2) +
                 ">");
        }
        break;
    case 13:
        if (c_.oneIn(8)) {
            line("<end_footnote>");
        }
        break;
    default: paragraph(); break;
    }
}

void Generator::body(uint32_t most, int depth) {
    // The test for remaining bytes keeps short inputs short: if the last byte were 40, the flow
    // would otherwise get 40 default paragraphs.
    for (uint32_t n = c_.below(most + 1); n > 0 && !c_.exhausted(); --n) {
        bodyElement(depth);
    }
}

std::string Generator::document() {
    line(std::string(c_.of(kStartLines)));
    line("<Applix Words>");
    if (c_.oneIn(2)) {
        line("<Globals" + attributes(aw::kGlobalsKeywords, 3) + " >");
    }
    // Twenty-five colours drawn from eight names are certain to repeat some, so redefinition is
    // covered too. The styles below work the same way.
    for (uint32_t n = c_.oneIn(8) ? 25 : c_.below(4); n > 0; --n) {
        line("<color " + quoted(c_.of(kColourNames)) + ":" + number() + ":" + number() + ":" + number() + ":" +
             number() + ">");
    }
    line("<start_styles>");
    for (uint32_t n = c_.oneIn(8) ? 25 : c_.below(5); n > 0; --n) {
        std::string parent = c_.oneIn(3) ? " parent " + quoted(c_.of(kStyleNames)) : "";
        std::string face = c_.oneIn(2) ? " face:" + quoted(c_.of(kFaces)) : "";
        line("<style " + quoted(c_.of(kStyleNames)) + parent + face + attributes(aw::kStyleKeywords, 8) + " >");
    }
    line("<end_styles>");
    line("<start_flow>");
    line("<WP400>");
    body(40, 0);
    // One flow in eight ends without a closing section. Empty input gets one that has no
    // attributes.
    if (!c_.oneIn(8)) {
        section();
    }
    line(c_.oneIn(8) ? "<end_footnote>" : "<end_flow>");
    // The blocks' own bodies may name further blocks and footnotes: only
    // those named so far get a body.
    const std::vector<std::string> blocks = blocks_;
    // The loop walks a copy because body() can reach section(), which appends to blocks_; growing
    // the vector being walked would invalidate the loop's iterators and name. One reference in
    // five is left without a block, and a name referred to twice may get two.
    for (const std::string &name : blocks) {
        if (c_.oneIn(5)) {
            continue;
        }
        line("<start_hdrftr " + quoted(name) + ">");
        body(4, 1);
        if (!c_.oneIn(8)) {
            line("<end_hdrftr>");
        }
    }
    // Taken after the blocks are written, so footnotes named inside them get bodies too, while
    // those first named inside a footnote body do not.
    const std::vector<std::string> footnotes = footnotes_;
    for (const std::string &name : footnotes) {
        if (c_.oneIn(5)) {
            continue;
        }
        line("<start_footnote " + quoted(name) + ">");
        body(3, 1);
        if (!c_.oneIn(8)) {
            line("<end_footnote>");
        }
    }
    // Objects are not recorded as blocks are but drawn afresh from the names pictures use. A
    // picture may therefore name an object that never comes, and two objects may share a name.
    for (uint32_t n = c_.below(4); n > 0; --n) {
        line("<object " + quoted(c_.of(kObjectNames)) + ":" + std::to_string(c_.of({201u, 201u, 200u})) + " x>");
        if (!c_.oneIn(4)) {
            line("*START GRAPHICS VERSION=430/320 ENCODING=7BIT");
        }
        line("AG_PAGESIZE 850 990");
        for (uint32_t k = c_.below(6); k > 0; --k) {
            line("AG_LINE " + number() + " " + number() + " " + std::string(c_.of(kWords)));
        }
        if (!c_.oneIn(8)) {
            line("<end_data>");
        }
    }
    line("<end_documents>");
    line("*END WORDS");
    return out_;
}

} // namespace

// The generator only views the bytes, so they must stay alive until the call returns; the document
// is returned as a string of its own.
std::string generateMarkup(std::span<const uint8_t> choices) { return Generator(choices).document(); }

} // namespace awrobust
