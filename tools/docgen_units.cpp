// docgen_units.cpp - body units.  Every paragraph is written as the format
// has it: its text tags first, its paragraph tag after them.  Tags with
// attributes end in a blank before ">", so that the reader's item reader
// stops at that blank and finds the ">" right after it.
#include "docgen_units.h"

#include <array>

#include "docgen_fields.h"
#include "docgen_text.h"

namespace awdocgen::detail {

namespace {

// Random numbers are drawn one per statement throughout: the order in which
// the operands of one expression, or the arguments of one call, are
// evaluated differs between compilers, and the documents must not.

// Weights indexed by UnitKind: Paragraph, Heading, ListItem, Quote,
// TabParagraph, BoxedParagraph, ShortParagraph, EmptyParagraph, LongRun,
// Table, FieldParagraph, FootnoteParagraph, PictureParagraph, PageBreak,
// ColumnBreak.
constexpr std::array<int, kUnitKinds> kProseWeights = {40, 6, 10, 5, 6, 4, 5, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<int, kUnitKinds> kShortWeights = {0, 4, 8, 0, 0, 0, 80, 8, 0, 0, 0, 0, 0, 0, 0};
// The 90 for LongRun is an upper bound on long runs, because appendLongRun writes an ordinary
// paragraph when the budget is too small for one.
constexpr std::array<int, kUnitKinds> kLongRunWeights = {0, 10, 0, 0, 0, 0, 0, 0, 90, 0, 0, 0, 0, 0, 0};
constexpr std::array<int, kUnitKinds> kTableWeights = {35, 10, 0, 0, 0, 0, 0, 0, 0, 55, 0, 0, 0, 0, 0};
constexpr std::array<int, kUnitKinds> kFieldWeights = {35, 5, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0, 0};
constexpr std::array<int, kUnitKinds> kFootnoteWeights = {35, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0};
// In a section of one column the 12 for ColumnBreak goes to ordinary paragraphs, see appendUnit,
// which makes their share 67 of 100 instead of 55.
constexpr std::array<int, kUnitKinds> kSectionWeights = {55, 8, 10, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 5, 12};
constexpr std::array<int, kUnitKinds> kObjectWeights = {45, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45, 0, 0};
// These add up to 90 while several other tables add up to 100, so an entry is a share of its own
// table's total and not a percentage.
constexpr std::array<int, kUnitKinds> kMixedWeights = {30, 5, 5, 2, 3, 2, 8, 1, 2, 8, 8, 6, 5, 1, 4};

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kScales[] = {"0.25", "0.5", "0.75", "1", "1.5", "2"};
constexpr int kSizes[] = {8, 9, 10, 12, 14, 16, 20};

// Joins items with single blanks and leaves none at either end, so a list to which nothing was
// added stays empty and appendParagraphTag can tell that there are no attributes.
void addItem(std::string &list, std::string_view item) {
    if (!list.empty())
        list += ' ';
    list += item;
}

// Character formatting for one text run; empty most of the time.
std::string runAttributes(UnitContext &context, bool boldStyle) {
    Random &random = context.random;
    std::string a;
    if (random.chance(14)) {
        addItem(a, "bold");
    } else if (boldStyle && random.chance(10)) {
        // Reached only when the bold roll failed, so one run never carries both items. The second
        // roll is drawn only for a bold style, which means that boldStyle also shifts the random
        // numbers that follow.
        addItem(a, "no-bold");
    }
    if (random.chance(14))
        addItem(a, "italic");
    // A single draw keeps the kinds of underline exclusive: of 25 values two give a plain
    // underline, one each the double and the word underline, and the other 21 none.
    switch (random.below(25)) {
    case 0:
    case 1: addItem(a, "underline"); break;
    case 2: addItem(a, "double-underline"); break;
    case 3: addItem(a, "word-underline"); break;
    default: break;
    }
    if (random.chance(2))
        addItem(a, "strikethru");
    if (random.chance(3))
        addItem(a, random.chance(50) ? "position:3" : "position:-3");
    if (random.chance(7))
        addItem(a, "size:" + std::to_string(kSizes[random.below(std::size(kSizes))]));
    if (random.chance(5))
        addItem(a, "face:\"" + std::string(random.pick(textFaces())) + "\"");
    if (random.chance(10))
        addItem(a, "color:\"" + std::string(random.pick(context.palette.textColours)) + "\"");
    return a;
}

// Writes the same border for all four sides. With width 10 and colour Red each side reads as its
// two-letter name followed by 10:0:Red, and the sides are joined by blanks.
std::string borderAll(std::string_view colour, int width) {
    std::string w = std::to_string(width);
    std::string c = colourArgument(colour);
    // The last border item decides whether the border is registered, so the
    // bottom side, written last, always has a width.
    return "lb:" + w + ":0:" + c + " tb:" + w + ":0:" + c + " rb:" + w + ":0:" + c + " bb:" + w + ":0:" + c;
}

// The pattern number comes first, then the palette's shade and its paper colour. Both pass through
// colourArgument, as a colour name may hold a blank.
std::string shading(UnitContext &context, int pattern) {
    return "shading:" + std::to_string(pattern) + ':' + colourArgument(context.palette.shade) + ':' +
           colourArgument(context.palette.paper);
}

// Local paragraph attributes, now and then.
std::string localParagraphAttributes(UnitContext &context) {
    Random &random = context.random;
    std::string a;
    // The two draws are independent, so a paragraph can get the same item twice or two different
    // justifications; the items stand in the order they were drawn.
    int count = random.chance(25) ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        switch (random.below(11)) {
        case 0: addItem(a, "justifycenter"); break;
        case 1: addItem(a, "justifyright"); break;
        case 2: addItem(a, "justifyfull"); break;
        case 3: addItem(a, "justifyleft"); break;
        case 4: addItem(a, "leftindent:" + std::to_string(250 * random.between(1, 4))); break;
        case 5: addItem(a, "rightindent:" + std::to_string(250 * random.between(1, 3))); break;
        // The only indent here that can be negative: the values run from -250 to 500 in steps of
        // 250.
        case 6: addItem(a, "firstindent:" + std::to_string(250 * random.between(-1, 2))); break;
        case 7: addItem(a, "preparaspacing:" + std::to_string(60 * random.between(0, 4))); break;
        case 8: addItem(a, "postparaspacing:" + std::to_string(60 * random.between(0, 4))); break;
        case 9:
            addItem(a, "linespacing:" + std::to_string(random.pick(std::span<const int>(std::array{150, 250, 400}))));
            break;
        default: addItem(a, shading(context, random.between(1, 6))); break;
        }
    }
    return a;
}

// Splits text into runs at blanks (the blank stays with the run before it)
// and writes each as a text tag, some with character formatting.
void appendRuns(std::string &out, UnitContext &context, std::string_view text, int runs, bool boldStyle,
                int formattedPercent = 30) {
    Random &random = context.random;
    std::size_t start = 0;
    for (int i = 0; i < runs && start < text.size(); ++i) {
        std::size_t end = text.size();
        // Each run but the last aims at an equal share of what is left, then moves on to the next
        // blank. With 90 bytes and 3 runs the first cut is at 30; if the next blank is at 33 the
        // run ends at 34, and the second cut is at 34 + 56 / 2 = 62. With no later blank the run
        // takes all the rest and the loop ends early, so runs is a maximum.
        if (i + 1 < runs) {
            std::size_t remaining = text.size() - start;
            std::size_t cut = start + remaining / static_cast<std::size_t>(runs - i);
            std::size_t blank = text.find(' ', cut);
            if (blank != std::string_view::npos && blank + 1 < text.size())
                end = blank + 1;
        }
        std::string attributes = random.chance(formattedPercent) ? runAttributes(context, boldStyle) : std::string();
        std::string_view keyword = random.chance(3) ? "text" : "T";
        // The pieces adjoin, each starting where the one before ended, so together they give back
        // the whole text. Empty text never gets here and writes no tag at all.
        appendTextTag(out, keyword, text.substr(start, end - start), attributes, context.lineWidth);
        start = end;
    }
}

std::string number(Random &random, int lo, int hi) { return std::to_string(random.between(lo, hi)); }

// Digits, a full stop and two decimals.
std::string decimal(Random &random, int hi) {
    // The whole part is drawn in a statement of its own, before the decimals. Starting the
    // decimals at 10 gives two digits without padding.
    std::string whole = number(random, 0, hi);
    return whole + '.' + number(random, 10, 99);
}

std::string shownDate(Random &random) {
    // Stopping at 28 makes the day valid in every month, February included.
    std::string day = number(random, 1, 28);
    std::string month(random.pick(std::span<const std::string_view>(kMonths)));
    return day + ' ' + month + ' ' + number(random, 1990, 2030);
}

std::string targetWord(Random &random) {
    std::string w(random.pick(commonWords()));
    return w + std::to_string(random.between(1, 99));
}

void appendField(std::string &out, UnitContext &context) {
    Random &random = context.random;
    const int width = context.lineWidth;
    // The weights add up to 100 and stand in the order of the cases: 25 dates, 15 page numbers, 10
    // typed page numbers, 35 hyperlinks and 15 fields shown as their value.
    switch (random.weighted(std::span<const int>(std::array{25, 15, 10, 35, 15}))) {
    case 0: {
        // Formats 0 to 4 share nine tenths of the dates; 5 to 12 turn up now and then so that they
        // are covered too.
        int format = random.chance(90) ? random.between(0, 4) : random.between(5, 12);
        appendDateField(out, format, shownDate(random), width);
        break;
    }
    case 1: appendPageNumberField(out, std::to_string(random.between(1, 400)), width); break;
    case 2: appendTypedPageNumberField(out, std::to_string(random.between(1, 400)), width); break;
    case 3: {
        ++context.counters.links;
        std::string jump = "#" + targetWord(random);
        std::string file = targetWord(random) + ".aw";
        // Half of the links keep both targets, a quarter lose the jump and a quarter the file, so
        // at least one target is left. Both words are drawn beforehand, which keeps the number of
        // draws the same in each case.
        switch (random.below(4)) {
        case 0: jump.clear(); break;
        case 1: file.clear(); break;
        default: break;
        }
        std::string attributes;
        if (random.chance(70))
            attributes = "underline color:\"" + std::string(context.palette.link) + "\"";
        appendHyperlink(out, jump, file, title(random), attributes, width);
        break;
    }
    default:
        switch (random.below(3)) {
        case 0: appendShownField(out, "fieldtype:5", "author", std::string(random.pick(properNames())), width); break;
        case 1: {
            std::string hour = number(random, 0, 23);
            appendShownField(out, "outdated", "time 1", hour + ":" + number(random, 10, 59), width);
            break;
        }
        default: appendShownField(out, "", "filename", targetWord(random) + ".aw", width); break;
        }
        break;
    }
}

void appendParagraph(std::string &out, UnitContext &context) {
    Random &random = context.random;
    std::string text = sentences(random, static_cast<std::size_t>(random.between(60, 1400)));
    if (random.chance(3)) {
        // A line break inside the paragraph: the \n escape.
        std::size_t blank = text.find(' ', text.size() / 2);
        if (blank != std::string::npos)
            text[blank] = '\n';
    }
    // Body holds two of the four places, and the last place is settled by a draw of its own. That
    // draw is finished before pick starts, so the order is fixed. The array lasts only for this
    // statement, but the views point at string literals, which outlive it.
    std::string_view style = random.pick(std::span<const std::string_view>(
        std::array<std::string_view, 4>{"Body", "Body", "Normal", random.chance(50) ? "Shaded" : "Code"}));
    appendRuns(out, context, text, random.between(1, 6), false);
    appendParagraphTag(out, style, random.chance(12) ? localParagraphAttributes(context) : std::string());
}

void appendHeading(std::string &out, UnitContext &context) {
    Random &random = context.random;
    int level = random.between(1, 3);
    std::string text = title(random);
    appendTextTag(out, "T", text, random.chance(10) ? "italic" : "", context.lineWidth);
    appendParagraphTag(out, "Heading " + std::to_string(level));
}

void appendListItem(std::string &out, UnitContext &context) {
    Random &random = context.random;
    int level = random.between(1, 3);
    // The dash is ordinary text in front of the sentence; the style name carries only the level.
    std::string text = "- " + sentence(random, 3, 16);
    appendRuns(out, context, text, random.between(1, 2), false);
    appendParagraphTag(out, "List " + std::to_string(level));
}

void appendQuote(std::string &out, UnitContext &context) {
    Random &random = context.random;
    std::string text = sentences(random, static_cast<std::size_t>(random.between(80, 500)));
    // Half the usual share of formatted runs, 15 percent instead of the default 30.
    appendRuns(out, context, text, random.between(1, 2), false, 15);
    appendParagraphTag(out, "Quote", random.chance(30) ? "justifycenter" : "");
}

// A line of a contents list or of figures: fields separated by tabs, with
// the paragraph's own tab stops (some with a leader).
void appendTabParagraph(std::string &out, UnitContext &context) {
    Random &random = context.random;
    std::string stops = "localtabs";
    std::string text;
    if (random.chance(50)) {
        // Two stops for the two tabs of a contents line: number, title, page. The parts of the
        // text are added one statement at a time to keep the order of the draws.
        stops += " lt:500 rt:6000:.";
        text = number(random, 1, 20) + '\t';
        text += title(random) + '\t';
        text += number(random, 1, 300);
    } else {
        stops += " lt:1500 ct:3000 dt:4500 rt:6000:-";
        text = title(random) + '\t';
        text += phrase(random, 1, 2) + '\t';
        text += decimal(random, 9999) + '\t';
        text += number(random, 1, 99);
    }
    appendTextTag(out, "T", text, "", context.lineWidth);
    appendParagraphTag(out, "Contents", stops);
}

void appendBoxedParagraph(std::string &out, UnitContext &context) {
    Random &random = context.random;
    std::string text = sentences(random, static_cast<std::size_t>(random.between(60, 600)));
    appendRuns(out, context, text, random.between(1, 3), false);
    // The same look is reached in two ways: through a style, or through border items on the
    // paragraph itself, there with a width of 10 to 60.
    if (random.chance(50)) {
        appendParagraphTag(out, "Boxed");
    } else {
        appendParagraphTag(out, "Normal", borderAll(context.palette.lightBorder, 10 * random.between(1, 6)));
    }
}

void appendShortParagraph(std::string &out, UnitContext &context) {
    Random &random = context.random;
    std::string text = random.chance(50) ? phrase(random, 1, 6) : sentence(random, 1, 8);
    std::string attributes = random.chance(20) ? runAttributes(context, false) : std::string();
    appendTextTag(out, "T", text, attributes, context.lineWidth);
    std::string_view style = random.pick(std::span<const std::string_view>(
        std::array<std::string_view, 5>{"Normal", "Normal", "Body", "List 1", "Small Print"}));
    appendParagraphTag(out, style);
}

void appendLongRun(std::string &out, UnitContext &context, std::uint64_t budget) {
    Random &random = context.random;
    // Markup grows by escapes and caret forms; keep well within the budget.
    std::uint64_t room = budget > 400 ? (budget - 400) * 4 / 5 : 0;
    // Drawn before the cap is applied, so the generator moves on by the same step whether or not
    // the budget allows a long run.
    std::uint64_t length = static_cast<std::uint64_t>(random.between(5 * 1024, 50 * 1024));
    if (length > room)
        length = room;
    // Only the cap can bring the length below 5120, and it does so for a budget under 6800, as
    // (6800 - 400) * 4 / 5 = 5120. The paragraph written instead does not look at the budget. A
    // budget of 10000 caps the run at 7680 bytes.
    if (length < 5 * 1024) {
        appendParagraph(out, context);
        return;
    }
    std::string text;
    std::string stops;
    if (random.chance(20)) {
        // Figures in columns: far more tabs than a paragraph has tab stops.
        stops = "localtabs lt:1000 dt:3000 rt:5500:.";
        // One round adds a word and at most 14 bytes more: five digits, six for the decimal, two
        // tabs and a blank. The margin of 40 therefore keeps the text within length for words of
        // up to 26 letters.
        while (text.size() + 40 < length) {
            text += random.pick(commonWords());
            text += '\t';
            text += number(random, 1, 99999);
            text += '\t';
            text += decimal(random, 999);
            text += ' ';
        }
    } else {
        text = sentences(random, length);
    }
    std::string attributes = random.chance(20) ? runAttributes(context, false) : std::string();
    // The whole text goes into one tag and is not split by appendRuns, with a line width of its
    // own instead of the document's.
    appendTextTag(out, "T", text, attributes, kLongRunLineWidth);
    appendParagraphTag(out, random.chance(70) ? "Body" : "Normal", stops);
}

std::string cellText(Random &random, bool numeric) {
    if (numeric)
        return decimal(random, 99999);
    return random.chance(60) ? phrase(random, 1, 5) : sentence(random, 3, 14);
}

void appendTable(std::string &out, UnitContext &context) {
    Random &random = context.random;
    ++context.counters.tables;
    constexpr int kColumnChoices[] = {1, 2, 3, 4, 5, 6, 8};
    // The draw is an index into kColumnChoices, so the weights need one entry for each choice, in
    // the same order: 5 for one column, 25 for two, down to 3 for eight.
    int columns = kColumnChoices[random.weighted(std::span<const int>(std::array{5, 25, 30, 20, 10, 7, 3}))];
    int rows = random.between(1, 12);
    int total = random.between(5500, 6500);
    std::vector<int> widths(static_cast<std::size_t>(columns));
    for (int &w : widths)
        w = total / columns + random.between(-150, 150);
    enum { Grid, HeaderRule, Plain } look = static_cast<decltype(Grid)>(random.below(3));
    // A table of one row gets no header, since that row would be the whole table. The roll is then
    // skipped, and so is the one for the shaded header.
    bool headerRow = rows > 1 && random.chance(60);
    bool shadedHeader = headerRow && random.chance(50);
    bool margins = random.chance(60);
    bool cellMargins = random.chance(30);
    // Now and then one cell long enough to carry its row over several of the
    // reader's 4096-byte blocks.
    int longCell = random.chance(10) ? static_cast<int>(random.below(static_cast<std::uint64_t>(rows * columns))) : -1;
    for (int r = 0; r < rows; ++r) {
        out += "<RS>\n";
        for (int c = 0; c < columns; ++c) {
            bool heading = headerRow && r == 0;
            // Figures go in the last column below the header, but never in the first, so a table
            // of one column has none.
            bool numeric = !heading && c > 0 && c == columns - 1;
            std::string_view style = heading ? "Table Heading" : "Table Text";
            std::string local = numeric ? "justifyright" : "";
            // Cells are numbered row by row, and longCell is -1 when there is no long one, which
            // matches no cell. The long cell gets three texts of up to 1400 bytes, about 4200
            // together and so more than 4096. Of the other cells 10 percent get two paragraphs, 5
            // percent of the remainder none, and the rest one.
            int paragraphs = r * columns + c == longCell ? 3 : random.chance(10) ? 2 : random.chance(5) ? 0 : 1;
            // A cell without text still gets a paragraph tag, so that each cell holds at least one
            // paragraph.
            if (paragraphs == 0)
                appendParagraphTag(out, style);
            for (int p = 0; p < paragraphs; ++p) {
                std::string text = r * columns + c == longCell ? sentences(random, 1400) : cellText(random, numeric);
                // Passing heading as boldStyle lets a header cell switch its bold off, which a
                // body cell has no use for.
                appendRuns(out, context, text, 1, heading, 10);
                appendParagraphTag(out, style, local);
            }
            // The cell tag follows the paragraphs of its cell, just as a paragraph tag follows its
            // text, so the attributes are put together only now.
            std::string attributes = "width:" + std::to_string(widths[static_cast<std::size_t>(c)]);
            // Margins are given on the first cell of a row alone, and repeated for each row.
            if (c == 0 && margins)
                attributes += " lm:80 rm:80";
            if (c == 0 && cellMargins)
                attributes += " topcellmargin:40 bottomcellmargin:40";
            if (look == Grid) {
                attributes += ' ' + borderAll(context.palette.border, 10);
            } else if (look == HeaderRule && heading) {
                attributes += " bb:20:0:" + colourArgument(context.palette.border);
            }
            if (shadedHeader && heading) {
                attributes += ' ' + shading(context, 2);
            } else if (random.chance(5)) {
                // The roll for a highlighted cell is made only where the header shading was not
                // written, so a cell has at most one shading item.
                attributes += " shading:1:" + colourArgument(context.palette.highlight) + ':' +
                              colourArgument(context.palette.paper);
            }
            // Marks the end of the table and must appear once, on the bottom right cell: in a
            // table of 3 rows and 4 columns that is r 2, c 3.
            if (r == rows - 1 && c == columns - 1)
                attributes += " last";
            out += "<CE " + attributes + " >\n";
        }
    }
}

void appendFieldParagraph(std::string &out, UnitContext &context) {
    Random &random = context.random;
    // The blank at the end keeps the sentence apart from the field that follows; the text after
    // each field has one at both ends for the same reason.
    appendRuns(out, context, sentences(random, static_cast<std::size_t>(random.between(30, 300))) + " ", 1, false);
    int fields = random.between(1, 3);
    for (int i = 0; i < fields; ++i) {
        appendField(out, context);
        std::string text =
            std::string(" ").append(sentences(random, static_cast<std::size_t>(random.between(20, 200)))) + " ";
        appendRuns(out, context, text, random.between(1, 2), false);
    }
    appendParagraphTag(out, random.chance(50) ? "Body" : "Normal");
}

void appendFootnoteParagraph(std::string &out, UnitContext &context) {
    Random &random = context.random;
    std::string text = sentences(random, static_cast<std::size_t>(random.between(40, 600)));
    appendRuns(out, context, text, random.between(1, 3), false);
    int references = random.chance(25) ? 2 : 1;
    for (int i = 0; i < references; ++i) {
        // Numbers start at 1 and run on through the whole context, so names such as fn1 and fn2
        // stay distinct across paragraphs.
        int number = ++context.counters.footnotes;
        std::string name = "fn" + std::to_string(number);
        appendFootnoteReference(out, name, std::to_string(number), context.lineWidth);
        // Only the reference is written here; the body waits in the list under the same name,
        // which ties the two together. It takes a forked generator along, so that it can be
        // written later without drawing from this one.
        context.footnoteBodies.push_back({BlockKind::FootnoteBody, name, number, random.fork()});
        appendRuns(out, context,
                   std::string(" ").append(sentences(random, static_cast<std::size_t>(random.between(20, 300)))), 1,
                   false);
    }
    appendParagraphTag(out, random.chance(60) ? "Body" : "Normal");
}

void appendPictureParagraph(std::string &out, UnitContext &context) {
    Random &random = context.random;
    // Counts every picture, while the object counter below moves only for embedded ones, so the
    // two drift apart: the fifth figure may well show obj3.
    int figure = ++context.counters.figures;
    appendTextTag(out, "T", "Figure " + std::to_string(figure) + ". ", random.chance(50) ? "bold" : "",
                  context.lineWidth);
    std::string attributes = "width:" + std::to_string(250 * random.between(2, 24));
    attributes += " height:" + std::to_string(250 * random.between(2, 30));
    if (random.chance(70)) {
        int number = ++context.counters.objects;
        std::string name = "obj" + std::to_string(number);
        if (random.chance(60))
            attributes += " xScale:" + std::string(random.pick(std::span<const std::string_view>(kScales)));
        if (random.chance(40))
            attributes += " yScale:" + std::string(random.pick(std::span<const std::string_view>(kScales)));
        if (random.chance(20))
            attributes += " clipmode:1";
        appendPictureField(out, 201, name, attributes);
        // The picture refers to the object by name, so each name written above needs its entry
        // here. As with footnotes, the entry carries a forked generator for writing the object
        // later.
        context.objects.push_back({BlockKind::Object, name, number, random.fork()});
    } else {
        std::string name = std::string(random.pick(commonWords())) + std::to_string(figure);
        name = random.chance(50) ? name + ".gif" : "C:\\pictures\\" + name + ".bmp";
        appendPictureField(out, 5, name, attributes);
    }
    appendTextTag(out, "T", " " + sentence(random, 3, 12), "", context.lineWidth);
    appendParagraphTag(out, "Caption");
}

} // namespace

// The spans point at constant arrays that live as long as the program, so callers may keep them.
// Mixed leaves the switch and takes the return at the end, as would a value outside the
// enumeration.
std::span<const int> unitWeights(Shape shape) {
    switch (shape) {
    case Shape::Prose: return kProseWeights;
    case Shape::ShortParagraphs: return kShortWeights;
    case Shape::LongRuns: return kLongRunWeights;
    case Shape::Tables: return kTableWeights;
    case Shape::Fields: return kFieldWeights;
    case Shape::Footnotes: return kFootnoteWeights;
    case Shape::Sections: return kSectionWeights;
    case Shape::Objects: return kObjectWeights;
    case Shape::Mixed: break;
    }
    return kMixedWeights;
}

// With attributes there is a blank before the closing bracket, without them the bracket follows
// the quote directly. The style name is copied unescaped, so it must not hold a quote itself.
void appendParagraphTag(std::string &out, std::string_view style, std::string_view attributes) {
    out += "<P \"";
    out += style;
    out += '"';
    if (!attributes.empty()) {
        out += ' ';
        out += attributes;
        out += ' ';
    }
    out += ">\n";
}

std::string colourArgument(std::string_view name) {
    // Items are separated by blanks, so a name such as Light Blue has to be quoted to stay one
    // argument; a name of one word goes in bare.
    if (name.find(' ') == std::string_view::npos)
        return std::string(name);
    return "\"" + std::string(name) + "\"";
}

// Draws no random numbers and needs no context, so fixed text can be added without changing what
// is generated after it.
void appendPlainParagraph(std::string &out, std::string_view text, int width) {
    appendTextTag(out, "T", text, "", width);
    appendParagraphTag(out, "Normal");
}

void appendTitle(std::string &out, UnitContext &context) {
    appendTextTag(out, "T", title(context.random), "", context.lineWidth);
    appendParagraphTag(out, "Title");
}

// Only LongRun looks at the budget; the other kinds write their unit whatever its value. An empty
// paragraph is a paragraph tag with no text tag before it.
void appendUnit(std::string &out, UnitKind kind, UnitContext &context, std::uint64_t budget) {
    switch (kind) {
    case UnitKind::Paragraph: appendParagraph(out, context); break;
    case UnitKind::Heading: appendHeading(out, context); break;
    case UnitKind::ListItem: appendListItem(out, context); break;
    case UnitKind::Quote: appendQuote(out, context); break;
    case UnitKind::TabParagraph: appendTabParagraph(out, context); break;
    case UnitKind::BoxedParagraph: appendBoxedParagraph(out, context); break;
    case UnitKind::ShortParagraph: appendShortParagraph(out, context); break;
    case UnitKind::EmptyParagraph: appendParagraphTag(out, "Normal"); break;
    case UnitKind::LongRun: appendLongRun(out, context, budget); break;
    case UnitKind::Table: appendTable(out, context); break;
    case UnitKind::FieldParagraph: appendFieldParagraph(out, context); break;
    case UnitKind::FootnoteParagraph: appendFootnoteParagraph(out, context); break;
    case UnitKind::PictureParagraph: appendPictureParagraph(out, context); break;
    case UnitKind::PageBreak: out += "<page_break>\n"; break;
    case UnitKind::ColumnBreak:
        // A column break is written only in a section of several columns. Elsewhere a paragraph
        // takes its place, so the unit still adds something to the document.
        if (context.sectionColumns > 1) {
            out += "<column_break>\n";
        } else {
            appendParagraph(out, context);
        }
        break;
    }
}

} // namespace awdocgen::detail
