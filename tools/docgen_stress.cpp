// docgen_stress.cpp - documents made of one structure repeated.
//
// Layout of every stress document:
//
//   start line, <Applix Words>, <Globals>
//   the structure's <color> lines, if any
//   <start_styles>, the style "Normal", the structure's styles, <end_styles>
//   <start_flow>
//   <WP400>
//   the body, ending with its section tag (a section tag closes its section)
//   <end_flow>
//   the structure's blocks: header and footer blocks, footnote bodies or objects
//   <end_documents>
//   *END WORDS
//
// Every line stays short: a tag with more attributes than a line holds goes
// on over continuation lines, as a long text string does.
#include "docgen_stress.h"

#include <algorithm>
#include <array>

#include "docgen.h"
#include "docgen_blocks.h"
#include "docgen_document.h"
#include "docgen_fields.h"
#include "docgen_header.h"
#include "docgen_units.h"
#include "docgen_vocabulary.h"

namespace awdocgen {

namespace {

using detail::appendParagraphTag;

constexpr int kLineWidth = 80;
constexpr std::uint64_t kRunsPerParagraph = 8;
// Tabs per text tag in the tab-stop document.
constexpr std::uint64_t kTabsPerRun = 32;

constexpr std::string_view kDocumentStart = "<Applix Words>\n<Globals levelindent:250 >\n";
constexpr std::string_view kStylesStart = "<start_styles>\n"
                                          "<style \"Normal\" face:\"Times New Roman\" size:11 justifyleft >\n";
constexpr std::string_view kFlowStart = "<end_styles>\n<start_flow>\n<WP400>\n";
constexpr std::string_view kFlowEnd = "<end_flow>\n";

// Collects the document in pieces and passes them on to the output, so that
// no document is ever held whole.
class Sink {
public:
    explicit Sink(detail::Output &out) : out_(out) {}
    // What the structure appends to; pass() hands it on now and then.
    std::string &text() { return text_; }
    void put(std::string_view bytes) {
        text_ += bytes;
        pass();
    }
    void pass() {
        if (text_.size() >= kPieceSize) {
            out_.write(text_);
            text_.clear();
        }
    }
    void finish() {
        out_.write(text_);
        text_.clear();
        out_.flush();
    }

private:
    static constexpr std::size_t kPieceSize = 1 << 12;
    detail::Output &out_;
    std::string text_;
};

// Closes a paragraph after every kRunsPerParagraph pieces of text.
class Paragraphs {
public:
    explicit Paragraphs(Sink &sink) : sink_(sink) {}
    void next() {
        if (++open_ == kRunsPerParagraph)
            close();
        sink_.pass();
    }
    void close() {
        if (open_ == 0)
            return;
        appendParagraphTag(sink_.text(), "Normal");
        open_ = 0;
    }

private:
    Sink &sink_;
    std::uint64_t open_ = 0;
};

// The attributes of one tag, over as many lines as they need: a line that
// would grow too long ends with a blank and a backslash, and the next begins
// with the blank that the reader drops after the line feed.  Ends the tag
// with the blank before ">" that keeps its last item whole.
class Items {
public:
    // The tag's start is on the sink's last line.
    explicit Items(Sink &sink) : sink_(sink) {
        const std::string &text = sink.text();
        const std::size_t lineEnd = text.rfind('\n');
        lineLength_ = lineEnd == std::string::npos ? text.size() : text.size() - lineEnd - 1;
    }
    void add(std::string_view item) {
        if (lineLength_ + 1 + item.size() + 2 > kLineWidth) {
            sink_.text() += " \\\n ";
            lineLength_ = 1;
        } else {
            sink_.text() += ' ';
            ++lineLength_;
        }
        sink_.text() += item;
        lineLength_ += item.size();
        sink_.pass();
    }
    void close() { sink_.put(" >\n"); }

private:
    Sink &sink_;
    std::size_t lineLength_ = 0;
};

std::string number(std::uint64_t n) { return std::to_string(n); }

// Words in a fixed order that does not repeat in short stretches.
std::string_view word(std::uint64_t i) {
    std::span<const std::string_view> words = detail::commonWords();
    return words[(i * 37) % words.size()];
}

// Letters for a number (the reader keeps no digits of a font name): the
// digits of base 26, the lowest first.
std::string letters(std::uint64_t n) {
    std::string out;
    do {
        out += static_cast<char>('a' + n % 26);
        n /= 26;
    } while (n > 0);
    return out;
}

void appendRun(Sink &sink, std::string_view text, std::string_view attributes = {}) {
    appendTextTag(sink.text(), "T", text, attributes, kLineWidth);
}

void appendPlainParagraph(Sink &sink, std::string_view text, std::string_view style = "Normal") {
    appendRun(sink, text);
    appendParagraphTag(sink.text(), style);
    sink.pass();
}

// A section tag; i varies the page settings from one section to the next.
// The reader passes over the character after the first blank unread: hence
// the two blanks after the keyword.
std::string sectionTag(std::uint64_t i, std::string_view references = {}) {
    std::string tag = "<section  pagewidth:8500 pageheight:11000 leftmargin:" + number(1000 + (i % 4) * 125) +
                      " rightmargin:1000 topmargin:1000 bottommargin:1000";
    if (i % 3 == 1)
        tag += " columns:2 gutterwidth:250";
    if (i % 2 == 1)
        tag += " next_page";
    if (i % 7 == 3)
        tag += " landscape";
    tag += references;
    tag += " >\n";
    return tag;
}

// ---- Colours ----------------------------------------------------------------

std::string colourName(std::uint64_t i) { return "Ink" + number(i); }

void colourDefinitions(Sink &sink, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        sink.text() += "<color \"" + colourName(i) + "\":" + number(i % 256) + ':' + number(i / 256 % 256) + ':' +
                       number(i * 7 % 256) + ":0>\n";
        sink.pass();
    }
}

void colourRuns(Sink &sink, std::uint64_t count) {
    Paragraphs paragraphs(sink);
    for (std::uint64_t k = 0; k < count; ++k) {
        appendRun(sink, std::string(word(k)) + ' ', "color:\"" + colourName(count - 1 - k) + '"');
        paragraphs.next();
    }
    paragraphs.close();
}

// ---- Styles -----------------------------------------------------------------

std::string styleName(std::uint64_t i) { return "Style " + number(i); }

// Each style names its parent first: what stands before "parent" would be
// replaced by the parent's settings.  Only the first sets an indent, so the
// last has it only when every link of the chain was found.
void chainedStyles(Sink &sink, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string parent = i == 0 ? std::string("Normal") : styleName(i - 1);
        sink.text() += "<style \"" + styleName(i) + "\" parent \"" + parent + "\" size:" + number(8 + i % 12) +
                       (i % 3 == 0 ? " italic" : " no-italic") + (i == 0 ? " leftindent:250" : "") + " >\n";
        sink.pass();
    }
}

void lastStyleParagraph(Sink &sink, std::uint64_t count) {
    appendPlainParagraph(sink, "A paragraph in the last style of the chain.", styleName(count - 1));
}

void plainStyles(Sink &sink, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        sink.text() += "<style \"" + styleName(i) + "\" face:\"Times New Roman\" size:" + number(8 + i % 12) +
                       (i % 2 == 0 ? " justifyleft" : " justifyright") + " >\n";
        sink.pass();
    }
}

void paragraphsNamingStyles(Sink &sink, std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
        appendPlainParagraph(sink, std::string(word(k)) + ' ' + std::string(word(k + 1)) + '.',
                             styleName(count - 1 - k));
    }
}

// ---- Sections, headers and footers -------------------------------------------

void sections(Sink &sink, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        appendPlainParagraph(sink, "Section " + number(i + 1) + ", " + std::string(word(i)) + '.');
        sink.put(sectionTag(i));
    }
}

// A section for every two blocks, each naming its header and its footer;
// the blocks stand in the order of the references.
std::uint64_t sectionsFor(std::uint64_t blocks) { return (blocks + 1) / 2; }
bool hasFooter(std::uint64_t section, std::uint64_t blocks) { return 2 * section + 1 < blocks; }

void sectionsNamingBlocks(Sink &sink, std::uint64_t count) {
    for (std::uint64_t i = 0; i < sectionsFor(count); ++i) {
        appendPlainParagraph(sink, "Section " + number(i + 1) + ", " + std::string(word(i)) + '.');
        std::string references = " oddheader:Normal \"Header " + number(i) + '"';
        if (hasFooter(i, count))
            references += " oddfooter:Normal \"Footer " + number(i) + '"';
        sink.put(sectionTag(i, references));
    }
}

void headerFooterBlocks(Sink &sink, std::uint64_t count) {
    auto block = [&sink](const std::string &name) {
        sink.text() += "<start_hdrftr \"" + name + "\">\n";
        appendPlainParagraph(sink, name);
        sink.put("<end_hdrftr>\n");
    };
    for (std::uint64_t i = 0; i < sectionsFor(count); ++i) {
        block("Header " + number(i));
        if (hasFooter(i, count))
            block("Footer " + number(i));
    }
}

// ---- Character formatting ----------------------------------------------------

void fontRuns(Sink &sink, std::uint64_t count) {
    Paragraphs paragraphs(sink);
    for (std::uint64_t k = 0; k < count; ++k) {
        appendRun(sink, std::string(word(k)) + ' ', "face:\"Face " + letters(k) + '"');
        paragraphs.next();
    }
    paragraphs.close();
}

constexpr std::array<std::string_view, 13> kRunAttributes = {
    "bold",
    "italic",
    "underline",
    "strikethru",
    "position:3",
    "position:-3",
    "size:9",
    "no-bold",
    "no-italic",
    "color:\"Red\"",
    "color:\"Blue 50\"",
    "face:\"Helvetica\"",
    "face:\"Courier New\"",
};

void attributesOfOneTag(Sink &sink, std::uint64_t count) {
    sink.text() += "<T \"One text tag with many attributes.\"";
    Items items(sink);
    for (std::uint64_t i = 0; i < count; ++i)
        items.add(kRunAttributes[i % kRunAttributes.size()]);
    items.close();
    appendParagraphTag(sink.text(), "Normal");
}

// ---- Paragraphs -----------------------------------------------------------------

void tabStops(Sink &sink, std::uint64_t count) {
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) {
        text += word(i);
        text += '\t';
        if ((i + 1) % kTabsPerRun == 0 || i + 1 == count) {
            appendRun(sink, text);
            text.clear();
            sink.pass();
        }
    }
    sink.text() += "<P \"Normal\"";
    Items items(sink);
    items.add("localtabs");
    constexpr std::array<std::string_view, 4> kKinds = {"lt:", "rt:", "ct:", "dt:"};
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string stop = std::string(kKinds[i % kKinds.size()]) + number(50 * (i % 4000 + 1));
        if (i % 8 == 1)
            stop += ":."; // a leader
        items.add(stop);
    }
    items.close();
}

void oneTextTag(Sink &sink, std::uint64_t count) {
    TextTagWriter tag(sink.text(), "T", kLineWidth);
    std::uint64_t written = 0;
    for (std::uint64_t k = 0; written < count; ++k) {
        std::string piece(word(k));
        piece += k % 12 == 11 ? ". " : " ";
        piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), count - written)));
        tag.add(piece);
        written += piece.size();
        sink.pass();
    }
    tag.finish({});
    appendParagraphTag(sink.text(), "Normal");
}

// A body of one empty paragraph in a section whose header is the block
// below, so that the header's text is the document's only text.
void bodyUnderOneHeader(Sink &sink, std::uint64_t) {
    appendParagraphTag(sink.text(), "Normal");
    sink.put(sectionTag(0, " oddheader:Normal \"Header\""));
}

void headerOfOneTextTag(Sink &sink, std::uint64_t count) {
    sink.put("<start_hdrftr \"Header\">\n");
    oneTextTag(sink, count);
    sink.put("<end_hdrftr>\n");
}

constexpr std::array<std::string_view, 6> kParagraphRunAttributes = {"", "bold", "", "italic", "", "size:12"};

void oneParagraph(Sink &sink, std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
        appendRun(sink, std::string(word(k)) + ' ' + std::string(word(k + 3)) + ' ',
                  kParagraphRunAttributes[k % kParagraphRunAttributes.size()]);
        sink.pass();
    }
    appendParagraphTag(sink.text(), "Normal");
}

// ---- Tables -----------------------------------------------------------------

void cell(Sink &sink, std::string_view text, std::uint64_t width, bool last) {
    appendPlainParagraph(sink, text);
    sink.put("<CE width:" + number(width) + (last ? " last" : "") + " >\n");
}

void oneRow(Sink &sink, std::uint64_t count) {
    sink.put("<RS>\n");
    for (std::uint64_t i = 0; i < count; ++i)
        cell(sink, std::string("c").append(number(i)), 400 + i % 5 * 100, i + 1 == count);
}

void rows(Sink &sink, std::uint64_t count) {
    constexpr std::uint64_t kColumns = 3;
    for (std::uint64_t r = 0; r < count; ++r) {
        sink.put("<RS>\n");
        for (std::uint64_t c = 0; c < kColumns; ++c)
            cell(sink, std::string(word(r * kColumns + c)), 2000, r + 1 == count && c + 1 == kColumns);
    }
}

// ---- Fields, links, footnotes, pictures --------------------------------------------

void fields(Sink &sink, std::uint64_t count) {
    Paragraphs paragraphs(sink);
    for (std::uint64_t k = 0; k < count; ++k) {
        appendRun(sink, std::string(word(k)) + ' ');
        std::string &out = sink.text();
        switch (k % 4) {
        case 0: detail::appendDateField(out, static_cast<int>(k % 5), "1 May 2020", kLineWidth); break;
        case 1: detail::appendPageNumberField(out, number(k + 1), kLineWidth); break;
        case 2: detail::appendTypedPageNumberField(out, number(k + 1), kLineWidth); break;
        default: detail::appendShownField(out, "fieldtype:5", "author", "Anne Example", kLineWidth); break;
        }
        paragraphs.next();
    }
    paragraphs.close();
}

void links(Sink &sink, std::uint64_t count) {
    Paragraphs paragraphs(sink);
    for (std::uint64_t k = 0; k < count; ++k) {
        appendRun(sink, "see ");
        detail::appendHyperlink(sink.text(), "#place" + number(k), "file" + number(k) + ".aw", "link " + number(k),
                                "underline", kLineWidth);
        paragraphs.next();
    }
    paragraphs.close();
}

std::string footnoteName(std::uint64_t i) { return "fn" + number(i); }

void footnoteReferences(Sink &sink, std::uint64_t count) {
    Paragraphs paragraphs(sink);
    for (std::uint64_t k = 0; k < count; ++k) {
        appendRun(sink, std::string(word(k)) + ' ');
        detail::appendFootnoteReference(sink.text(), footnoteName(k), number(k + 1), kLineWidth);
        paragraphs.next();
    }
    paragraphs.close();
}

void footnoteBodies(Sink &sink, std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
        sink.text() += "<start_footnote \"" + footnoteName(k) + "\">\n";
        appendPlainParagraph(sink, "Note " + number(k + 1) + '.');
        sink.put("<end_footnote>\n");
    }
}

void filePictures(Sink &sink, std::uint64_t count) {
    Paragraphs paragraphs(sink);
    for (std::uint64_t k = 0; k < count; ++k) {
        appendRun(sink, "Figure " + number(k + 1) + ". ");
        detail::appendPictureField(sink.text(), 5, "figure" + number(k) + ".gif", "width:1000 height:800");
        paragraphs.next();
    }
    paragraphs.close();
}

std::string objectName(std::uint64_t i) { return "obj" + number(i); }

void objectPictures(Sink &sink, std::uint64_t count) {
    Paragraphs paragraphs(sink);
    for (std::uint64_t k = 0; k < count; ++k) {
        appendRun(sink, "Object " + number(k + 1) + ". ");
        detail::appendPictureField(sink.text(), 201, objectName(k), "width:1000 height:800 xScale:0.5");
        paragraphs.next();
    }
    paragraphs.close();
}

// The text after an object's name is read up to ">", and its last character
// is dropped there; the blank after the type makes the reader test it.
void objects(Sink &sink, std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
        sink.text() += "<object \"" + objectName(k) + "\":201 x>\n";
        sink.text() += detail::kGraphicsStartLine;
        sink.text() += '\n';
        sink.text() += detail::kGraphicsPageSizeLine;
        sink.text() += "\nAG_BOX " + number(50 + k % 700) + " 100 200 150\n*END GRAPHICS\n<end_data>\n";
        sink.pass();
    }
}

// ---- The table of structures --------------------------------------------------

using Part = void (*)(Sink &, std::uint64_t);

struct Layout {
    Part colours = nullptr;
    Part styles = nullptr;
    Part body = nullptr;
    Part blocks = nullptr;
    bool sectionsInBody = false; // the body writes its own section tags, the last one too
};

struct Entry {
    StressInfo info;
    Layout layout;
};

constexpr std::uint64_t kMillion = 1000 * 1000;

// The largest counts keep every document within about 1.2 GB: the reader's
// stream offsets are 32-bit.
constexpr std::array<Entry, 18> kEntries = {{
    {{Stress::Colours, "colours", "colour definitions", 10 * kMillion,
      "colour definitions, each named once by a text run, the latest defined first"},
     {colourDefinitions, nullptr, colourRuns, nullptr}},
    {{Stress::Styles, "styles", "styles", 10 * kMillion,
      "styles, each inheriting from the one defined just before it; one paragraph in the last"},
     {nullptr, chainedStyles, lastStyleParagraph, nullptr}},
    {{Stress::ParagraphStyles, "paragraph-styles", "styles and paragraphs", 10 * kMillion,
      "styles, and as many paragraphs, each naming a style, the latest defined first"},
     {nullptr, plainStyles, paragraphsNamingStyles, nullptr}},
    {{Stress::Sections, "sections", "sections", 5 * kMillion,
      "sections of one paragraph each, with page settings that change from one to the next"},
     {nullptr, nullptr, sections, nullptr, true}},
    {{Stress::HeadersFooters, "headers-footers", "header and footer blocks", 5 * kMillion,
      "header and footer blocks after the flow, each section naming a header and a footer of its own"},
     {nullptr, nullptr, sectionsNamingBlocks, headerFooterBlocks, true}},
    {{Stress::Fonts, "fonts", "text runs", 10 * kMillion, "text runs, each in a face of its own"},
     {nullptr, nullptr, fontRuns, nullptr}},
    {{Stress::TabStops, "tab-stops", "tab stops", 50 * kMillion,
      "one paragraph with that many tab stops of its own and as many tabs"},
     {nullptr, nullptr, tabStops, nullptr}},
    {{Stress::Cells, "cells", "cells", 20 * kMillion, "one table row of that many cells"},
     {nullptr, nullptr, oneRow, nullptr}},
    {{Stress::Rows, "rows", "rows", 5 * kMillion, "one table of that many rows of three cells"},
     {nullptr, nullptr, rows, nullptr}},
    {{Stress::Fields, "fields", "fields", 10 * kMillion, "dates, page numbers and fields shown as their value"},
     {nullptr, nullptr, fields, nullptr}},
    {{Stress::Links, "links", "hyperlinks", 5 * kMillion, "hyperlinks, each with a jump target and a file of its own"},
     {nullptr, nullptr, links, nullptr}},
    {{Stress::Footnotes, "footnotes", "footnotes", 10 * kMillion,
      "footnote references, and their bodies after the flow in the same order"},
     {nullptr, nullptr, footnoteReferences, footnoteBodies}},
    {{Stress::Pictures, "pictures", "pictures", 10 * kMillion, "pictures named after image files"},
     {nullptr, nullptr, filePictures, nullptr}},
    {{Stress::Objects, "objects", "embedded objects", 5 * kMillion,
      "pictures of embedded graphics objects, and the objects after the flow"},
     {nullptr, nullptr, objectPictures, objects}},
    {{Stress::Attributes, "attributes", "attributes", 100 * kMillion,
      "one text tag with that many attributes, over continuation lines"},
     {nullptr, nullptr, attributesOfOneTag, nullptr}},
    {{Stress::TextTag, "text-tag", "bytes of text", 1000 * kMillion,
      "one paragraph of one text tag of that many bytes of text"},
     {nullptr, nullptr, oneTextTag, nullptr}},
    {{Stress::Paragraph, "paragraph", "text runs", 30 * kMillion, "one paragraph of that many text runs"},
     {nullptr, nullptr, oneParagraph, nullptr}},
    {{Stress::HeaderText, "header-text", "bytes of text", 1000 * kMillion,
      "one header block of one text tag of that many bytes of text, over an empty body"},
     {nullptr, nullptr, bodyUnderOneHeader, headerOfOneTextTag, true}},
}};

// entryOf finds a structure's entry by its place in the enumeration.
constexpr bool inEnumerationOrder() {
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (static_cast<std::size_t>(kEntries[i].info.structure) != i)
            return false;
    }
    return true;
}
static_assert(inEnumerationOrder());

const std::array<StressInfo, kEntries.size()> kInfos = [] {
    std::array<StressInfo, kEntries.size()> infos{};
    std::transform(kEntries.begin(), kEntries.end(), infos.begin(), [](const Entry &e) { return e.info; });
    return infos;
}();

const Entry &entryOf(Stress structure) { return kEntries[static_cast<std::size_t>(structure)]; }

void build(Stress structure, std::uint64_t count, detail::Output &out) {
    const Entry &entry = entryOf(structure);
    count = std::clamp<std::uint64_t>(count, 1, entry.info.maxCount);
    const Layout &layout = entry.layout;
    Sink sink(out);
    sink.put(detail::kStartLine);
    sink.put(kDocumentStart);
    if (layout.colours != nullptr)
        layout.colours(sink, count);
    sink.put(kStylesStart);
    if (layout.styles != nullptr)
        layout.styles(sink, count);
    sink.put(kFlowStart);
    layout.body(sink, count);
    if (!layout.sectionsInBody)
        sink.put(sectionTag(0));
    sink.put(kFlowEnd);
    if (layout.blocks != nullptr)
        layout.blocks(sink, count);
    sink.put(detail::kDocumentEnd);
    sink.finish();
}

} // namespace

std::span<const StressInfo> stressStructures() { return kInfos; }

const StressInfo &stressInfo(Stress structure) { return kInfos[static_cast<std::size_t>(structure)]; }

std::optional<Stress> parseStress(std::string_view name) {
    for (const StressInfo &info : kInfos) {
        if (info.name == name)
            return info.structure;
    }
    return std::nullopt;
}

std::string checkStressCount(Stress structure, std::uint64_t count) {
    const StressInfo &info = stressInfo(structure);
    if (count < 1 || count > info.maxCount) {
        return "the count of " + std::string(info.counts) + " must be between 1 and " + number(info.maxCount);
    }
    return {};
}

std::string generateStressDocument(Stress structure, std::uint64_t count) {
    std::string text;
    detail::StringOutput out(text);
    build(structure, count, out);
    return text;
}

bool writeStressDocument(Stress structure, std::uint64_t count, std::FILE *file) {
    detail::FileOutput out(file);
    build(structure, count, out);
    return out.ok() && std::fflush(file) == 0;
}

} // namespace awdocgen
