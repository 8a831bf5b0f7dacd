// docgen_blocks.cpp - header and footer blocks, footnote bodies and embedded
// graphics objects.  Every block's paragraphs end with their own paragraph
// tag, so that the reader's look-ahead for a paragraph's tag never leaves the
// block.
#include "docgen_blocks.h"

#include "docgen.h"
#include "docgen_fields.h"
#include "docgen_random.h"
#include "docgen_text.h"

namespace awdocgen::detail {

namespace {

void appendHeader(std::string &out, const DeferredBlock &block, Random &random, const BlockSettings &settings) {
    std::string title = detail::title(random);
    if (random.chance(50)) {
        appendTextTag(out, "T", title, "", settings.lineWidth);
        appendTextTag(out, "T", " - section " + std::to_string(block.number + 1), "italic", settings.lineWidth);
    } else {
        appendTextTag(out, "T", title + ", " + phrase(random, 1, 3), "", settings.lineWidth);
    }
    out += "<P \"Header\">\n";
}

void appendFooter(std::string &out, const DeferredBlock &block, Random &random, const BlockSettings &settings) {
    appendTextTag(out, "T", "Page ", "", settings.lineWidth);
    std::string shown = std::to_string(block.number + 1);
    if (random.chance(50)) {
        appendPageNumberField(out, shown, settings.lineWidth);
    } else {
        appendTypedPageNumberField(out, shown, settings.lineWidth);
    }
    if (random.chance(60))
        appendTextTag(out, "T", " - " + detail::title(random), "", settings.lineWidth);
    out += "<P \"Footer\">\n";
}

void appendFootnoteBody(std::string &out, const DeferredBlock &block, Random &random, const BlockSettings &settings) {
    appendTextTag(out, "T", std::to_string(block.number), "position:3", settings.lineWidth);
    appendTextTag(out, "T", std::string(" ").append(sentence(random, 5, 20)), "", settings.lineWidth);
    if (random.chance(30))
        appendTextTag(out, "T", std::string(" ").append(sentence(random, 3, 10)), "italic", settings.lineWidth);
    out += "<P \"Footnote\">\n";
    if (random.chance(15)) {
        appendTextTag(out, "T", sentence(random, 6, 24), "", settings.lineWidth);
        out += "<P \"Footnote\">\n";
    }
}

// Graphics data: a page-size line and a few drawing lines.  The reader
// passes the data on as it stands; it holds no "<", so that no search for
// a tag or a block can stop inside it before its end tag.
void appendGraphics(std::string &out, Random &random) {
    out += kGraphicsStartLine;
    out += '\n';
    out += kGraphicsPageSizeLine;
    out += '\n';
    out += "AG_UNITS 1000\n";
    int lines = random.between(4, 90);
    for (int i = 0; i < lines; ++i) {
        // One random number per statement: the order in which the operands of
        // an expression are evaluated differs between compilers.
        const int kind = static_cast<int>(random.below(5));
        const int x = random.between(50, 800);
        const int y = random.between(50, 940);
        if (kind == 3) {
            out += "AG_PEN " + std::to_string(random.between(1, 40)) + " Black\n";
            continue;
        }
        if (kind == 4) {
            std::string label = phrase(random, 1, 3, {0, 0});
            out += "AG_LABEL " + std::to_string(x) + ' ' + std::to_string(y) + " \"" + label + "\"\n";
            continue;
        }
        const int a = kind == 0 ? random.between(50, 800) : random.between(10, 300);
        const int b = kind == 0 ? random.between(50, 940) : random.between(10, 300);
        out += kind == 0 ? "AG_LINE " : kind == 1 ? "AG_BOX " : "AG_ELLIPSE ";
        out += std::to_string(x) + ' ' + std::to_string(y) + ' ' + std::to_string(a) + ' ' + std::to_string(b) + '\n';
    }
    out += "*END GRAPHICS\n";
}

} // namespace

void appendBlock(std::string &out, const DeferredBlock &block, const BlockSettings &settings) {
    Random random(block.seed);
    switch (block.kind) {
    case BlockKind::Header:
    case BlockKind::Footer:
        out += "<start_hdrftr \"" + block.name + "\">\n";
        if (block.kind == BlockKind::Header) {
            appendHeader(out, block, random, settings);
        } else {
            appendFooter(out, block, random, settings);
        }
        out += "<end_hdrftr>\n";
        break;
    case BlockKind::FootnoteBody:
        out += "<start_footnote \"" + block.name + "\">\n";
        appendFootnoteBody(out, block, random, settings);
        out += "<end_footnote>\n";
        break;
    case BlockKind::Object:
        // The text after the name is read up to ">", and its last character is
        // dropped there; the blank after the type makes the reader test it.
        out += "<object \"" + block.name + "\":201 x>\n";
        appendGraphics(out, random);
        out += "<end_data>\n";
        break;
    }
}

} // namespace awdocgen::detail
