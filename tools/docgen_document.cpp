// docgen_document.cpp - assembles a document: header, body units up to the
// target size, the section tags, and the blocks after the main flow.
//
// Layout of every generated document:
//
//   start line, <Globals>, <color> lines, <start_styles> ... <end_styles>
//   <start_flow>
//   <WP400>
//   body of section 1 ... <section  ...>      a section tag closes its section
//   body of section 2 ... <section  ...>
//   <end_flow>
//   header and footer blocks, in the order in which the sections name them
//   footnote bodies, in the order of their references
//   embedded objects
//   <end_documents>
//   *END WORDS
//
// A section tag stands at the end of the section it describes: the reader
// makes the first section tag's settings current when it opens the document,
// and each section tag it meets in the body switches to the next one.
//
// Size: before each unit we know how much the still unwritten parts will
// take (the open section's tag, the blocks named so far, the closing lines).
// A unit is made in a scratch string first; if it does not fit in what is
// left, it is dropped and the rest is filled with plain paragraphs cut to
// size.
#include "docgen_document.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "docgen_blocks.h"
#include "docgen_header.h"
#include "docgen_random.h"
#include "docgen_text.h"
#include "docgen_units.h"
#include "docgen_vocabulary.h"

namespace awdocgen::detail {

namespace {

constexpr std::string_view kEndFlow = "<end_flow>\n";
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
// A new section needs room for some text besides its tag and blocks.
constexpr std::uint64_t kMinSectionContent = 1024;
// Less room than this is left empty at the end of the body.
constexpr std::uint64_t kMinFiller = 48;
constexpr std::uint64_t kFillerPiece = 600;
// A unit that does not fit is tried again with another kind this often
// before the rest is filled with plain paragraphs.
constexpr int kAttemptsPerUnit = 3;

struct Paper {
    int width, height;
};
constexpr Paper kPapers[] = {{8500, 11000}, {8268, 11693}};

struct SectionPlan {
    int number = 0;
    int columns = 1;
    bool hasEvenHeader = false;
    std::string tag;
    std::vector<DeferredBlock> blocks; // in the order of the references in the tag
};

class DocumentBuilder {
public:
    DocumentBuilder(const DocgenOptions &options, Output &out)
        : options_(options), out_(out),
          random_(options.seed * std::uint64_t{0x9E3779B97F4A7C15} + static_cast<std::uint64_t>(options.shape)),
          palette_(options.colourTable ? definedPalette() : builtInPalette()), settings_{&palette_, options.lineWidth},
          context_{random_, palette_, options.lineWidth, 1, counters_, footnoteBodies_, objects_},
          multiSection_(options.shape == Shape::Sections || options.shape == Shape::Mixed),
          paper_(kPapers[random_.below(2)]) {}

    void build() {
        std::string header;
        appendDocumentHeader(header, palette_);
        out_.write(header);
        writeBody();
        out_.write(kEndFlow);
        writeBlocks(headerFooters_);
        writeBlocks(footnoteBodies_);
        writeBlocks(objects_);
        out_.write(kDocumentEnd);
        out_.flush();
    }

private:
    struct Snapshot {
        Counters counters;
        std::size_t footnoteBodies;
        std::size_t objects;
    };

    void writeBody() {
        section_ = planSection(0, nullptr);
        commitSection();
        std::string unit;
        appendTitle(unit, context_);
        out_.write(unit);
        sectionWritten_ = unit.size();
        sectionBudget_ = nextSectionBudget();

        const std::uint64_t closing = kEndFlow.size() + kDocumentEnd.size();
        int attempts = 0;
        while (true) {
            const std::uint64_t used = out_.written() + section_.tag.size() + deferredBytes_ + closing;
            if (used >= options_.targetBytes)
                break;
            const std::uint64_t remaining = options_.targetBytes - used;
            if (remaining < kMinFiller)
                break;

            if (sectionWritten_ >= sectionBudget_) {
                SectionPlan next = planSection(section_.number + 1, &section_);
                if (next.tag.size() + blockBytes(next.blocks) + kMinSectionContent <= remaining) {
                    out_.write(section_.tag);
                    section_ = std::move(next);
                    commitSection();
                    sectionWritten_ = 0;
                    sectionBudget_ = nextSectionBudget();
                    continue;
                }
                sectionBudget_ = kNoLimit; // no room for another section
            }

            const Snapshot snapshot{counters_, footnoteBodies_.size(), objects_.size()};
            unit.clear();
            context_.sectionColumns = section_.columns;
            const auto kind = static_cast<UnitKind>(random_.weighted(unitWeights(options_.shape)));
            appendUnit(unit, kind, context_, remaining);
            const std::uint64_t added =
                blockBytes(footnoteBodies_, snapshot.footnoteBodies) + blockBytes(objects_, snapshot.objects);
            if (unit.size() + added <= remaining) {
                out_.write(unit);
                deferredBytes_ += added;
                sectionWritten_ += unit.size();
                attempts = 0;
                continue;
            }
            counters_ = snapshot.counters;
            footnoteBodies_.resize(snapshot.footnoteBodies);
            objects_.resize(snapshot.objects);
            if (++attempts < kAttemptsPerUnit)
                continue;
            writeFiller(remaining);
            break;
        }
        out_.write(section_.tag);
    }

    // Plain paragraphs of at most kFillerPiece bytes, the last cut so that
    // the filler comes to the room left, or within kMinFiller bytes of it.
    void writeFiller(std::uint64_t room) {
        std::string piece;
        while (room >= kMinFiller) {
            std::uint64_t want = std::min(room, kFillerPiece);
            if (room - want < kMinFiller)
                want = room; // the last piece takes the rest
            piece.clear();
            appendPlainParagraph(piece, "", options_.lineWidth);
            const std::size_t overhead = piece.size();
            if (want <= overhead)
                break;
            // The wrapping adds three bytes a line; find the text length whose
            // paragraph comes closest to want without passing it.
            std::uint64_t length = want - overhead;
            std::string best;
            for (int round = 0; round < 8 && length > 0; ++round) {
                piece.clear();
                Random textRandom(random_.fork());
                appendPlainParagraph(piece, sentences(textRandom, length, {0, 0}, true), options_.lineWidth);
                if (piece.size() <= want) {
                    if (piece.size() > best.size())
                        best = piece;
                    if (piece.size() == want)
                        break;
                    length += want - piece.size();
                } else {
                    const std::uint64_t over = piece.size() - want;
                    length = length > over ? length - over : 0;
                }
            }
            if (best.empty())
                break;
            out_.write(best);
            room -= best.size();
        }
    }

    SectionPlan planSection(int number, const SectionPlan *previous) {
        SectionPlan plan;
        plan.number = number;
        std::string a = "pagewidth:" + std::to_string(paper_.width) + " pageheight:" + std::to_string(paper_.height);
        const int side = 250 * random_.between(3, 5);
        const int top = 250 * random_.between(3, 4);
        a += " leftmargin:" + std::to_string(side) + " rightmargin:" + std::to_string(side);
        a += " topmargin:" + std::to_string(top) + " bottommargin:" + std::to_string(top);
        if (multiSection_) {
            if (random_.chance(15))
                a += " landscape";
            if (number > 0 && random_.chance(40))
                a += " next_page";
            const int roll = static_cast<int>(random_.below(100));
            plan.columns = roll < 55 ? 1 : roll < 85 ? 2 : 3;
            if (plan.columns > 1) {
                a += " columns:" + std::to_string(plan.columns) +
                     " gutterwidth:" + std::to_string(250 + 50 * random_.between(0, 5));
            }
            if (random_.chance(25))
                a += " pagenumfmt:" + std::to_string(random_.between(0, 4));
            // Each reference with the word Normal names a block of its own; the
            // blocks are written in the order of the references.  Inherit takes
            // the even-page header of the section before.
            const bool inheritEven = previous != nullptr && previous->hasEvenHeader && random_.chance(30);
            if (inheritEven) {
                a += " evenheader:Inherit";
                plan.hasEvenHeader = true;
            }
            const std::string n = std::to_string(number + 1);
            if (random_.chance(85))
                addReference(plan, a, "oddheader", BlockKind::Header, "Header " + n);
            if (random_.chance(80))
                addReference(plan, a, "oddfooter", BlockKind::Footer, "Footer " + n);
            if (!inheritEven && random_.chance(25)) {
                addReference(plan, a, "evenheader", BlockKind::Header, "Even Header " + n);
                plan.hasEvenHeader = true;
            }
            if (random_.chance(20))
                addReference(plan, a, "evenfooter", BlockKind::Footer, "Even Footer " + n);
            if (number == 0 && random_.chance(35)) {
                addReference(plan, a, "firstheader", BlockKind::Header, "First Header");
                addReference(plan, a, "firstfooter", BlockKind::Footer, "First Footer");
            }
        }
        // The reader passes over the character after the first blank unread:
        // hence the two blanks after the keyword.
        plan.tag = "<section  " + a + " >\n";
        return plan;
    }

    void addReference(SectionPlan &plan, std::string &attributes, std::string_view name, BlockKind kind,
                      const std::string &block) {
        attributes += ' ';
        attributes += name;
        attributes += ":Normal \"" + block + '"';
        plan.blocks.push_back({kind, block, plan.number, random_.fork()});
    }

    void commitSection() {
        deferredBytes_ += blockBytes(section_.blocks);
        for (DeferredBlock &block : section_.blocks)
            headerFooters_.push_back(std::move(block));
        section_.blocks.clear();
    }

    std::uint64_t nextSectionBudget() {
        if (!multiSection_)
            return kNoLimit;
        const std::uint64_t base = options_.shape == Shape::Sections
                                       ? std::max<std::uint64_t>(4096, options_.targetBytes / 60)
                                       : std::max<std::uint64_t>(16384, options_.targetBytes / 30);
        return base / 2 + random_.below(base + 1);
    }

    std::uint64_t blockBytes(const std::vector<DeferredBlock> &blocks, std::size_t from = 0) {
        std::uint64_t total = 0;
        for (std::size_t i = from; i < blocks.size(); ++i) {
            scratch_.clear();
            appendBlock(scratch_, blocks[i], settings_);
            total += scratch_.size();
        }
        return total;
    }

    void writeBlocks(const std::vector<DeferredBlock> &blocks) {
        for (const DeferredBlock &block : blocks) {
            scratch_.clear();
            appendBlock(scratch_, block, settings_);
            out_.write(scratch_);
        }
    }

    const DocgenOptions options_;
    Output &out_;
    Random random_;
    const Palette &palette_;
    BlockSettings settings_;
    Counters counters_;
    std::vector<DeferredBlock> headerFooters_;
    std::vector<DeferredBlock> footnoteBodies_;
    std::vector<DeferredBlock> objects_;
    UnitContext context_;
    const bool multiSection_;
    const Paper paper_;
    SectionPlan section_;
    std::uint64_t deferredBytes_ = 0;
    std::uint64_t sectionWritten_ = 0;
    std::uint64_t sectionBudget_ = kNoLimit;
    std::string scratch_;
};

} // namespace

void buildDocument(const DocgenOptions &options, Output &out) {
    DocumentBuilder builder(options, out);
    builder.build();
}

} // namespace awdocgen::detail
