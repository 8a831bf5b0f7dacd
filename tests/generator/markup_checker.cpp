// markup_checker.cpp - see markup_checker.h.
#include "markup_checker.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

namespace awtest {

namespace {

// The colours a document that defines none of its own can name.
constexpr std::string_view kBuiltInColours[] = {
    "Black",   "Blue",         "Blue 50",      "Blue 87",   "Blue 75",    "Blue 95",    "Brown",       "Clay",
    "Cyan",    "Cyan 50",      "Cyan 75",      "Cyan 87",   "Cyan 95",    "Dark Brown", "Dark Orange", "Dark Purple",
    "Green",   "Green 50",     "Green 75",     "Green 87",  "Green 95",   "Grey 50",    "Grey 75",     "Grey 87",
    "Grey 95", "Light Orange", "Light Purple", "Magenta",   "Magenta 50", "Magenta 75", "Magenta 87",  "Magenta 95",
    "Olive",   "Orange",       "Purple",       "Red",       "Red 50",     "Red 75",     "Red 87",      "Red 95",
    "Tan",     "White",        "Yellow",       "Yellow 50", "Yellow 75",  "Yellow 87",  "Yellow 95",
};

// Tags that stand alone, without anything between keyword and ">".
constexpr std::string_view kBareTags[] = {
    "start_styles", "end_styles", "start_flow",   "WP400",    "end_flow",      "RS",         "FV",
    "E_F",          "end_hdrftr", "end_footnote", "end_data", "end_documents", "page_break", "column_break",
};

// Measured on the decoded text: a string of 5120 bytes or more counts as long, however many bytes
// its escapes take in the markup.
constexpr std::size_t kLongString = 5 * 1024;

// The comparison is exact, so another letter case is not a bare tag.
bool isBareTag(std::string_view keyword) {
    return std::find(std::begin(kBareTags), std::end(kBareTags), keyword) != std::end(kBareTags);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Removes one pair of quotes and leaves text without both of them unchanged. The size test keeps a
// lone quote from counting as its own partner.
std::string unquote(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

// Items separated by blanks; a double-quoted stretch keeps its blanks.
std::vector<std::string> splitItems(std::string_view text) {
    // The quotes stay in the items, so callers can tell a quoted name from a plain word: "Body
    // Text" bold gives the two items "Body Text", still quoted, and bold.
    std::vector<std::string> items;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted) {
            // Several blanks in a row, or blanks at either end, give no empty items.
            if (!current.empty())
                items.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        items.push_back(current);
    return items;
}

// The parts of name:a:b:c, a quoted part kept whole.
std::vector<std::string> splitColons(std::string_view item) {
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false;
    for (char c : item) {
        if (c == '"')
            quoted = !quoted;
        if (c == ':' && !quoted) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part is added even when it is empty, so the result has at least one part and
    // callers may read parts[0] unchecked. Empty parts keep their place: a::b gives a, an empty
    // part and b.
    parts.push_back(current);
    return parts;
}

// A quoted name right at text[0]; the rest after its closing quote.
std::optional<std::pair<std::string, std::string_view>> quotedName(std::string_view text) {
    if (text.empty() || text[0] != '"')
        return std::nullopt;
    // The next quote closes the name; a backslash before it has no effect here.
    std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    // The name is a copy, but the rest is a view into the caller's text and lives no longer than
    // that. For "Normal" bold the rest is the blank and bold.
    return std::make_pair(std::string(text.substr(1, close - 1)), text.substr(close + 1));
}

// The sixteen letters a to p stand for the values 0 to 15, one hexadecimal digit each.
bool isLetterAtoP(char c) { return c >= 'a' && c <= 'p'; }

} // namespace

// Decodes a string whose opening quote stands just before start. On success end is the offset
// after the closing quote. Problems are collected and decoding goes on, so one bad escape does not
// hide the rest of the document; a string that never closes ends at the end of the markup with
// closed not set.
DecodedString decodeString(std::string_view markup, std::size_t start) {
    DecodedString result;
    std::size_t pos = start;
    auto problem = [&](std::string text) { result.problems.push_back(std::move(text)); };
    while (pos < markup.size()) {
        const char c = markup[pos];
        if (c == '"') {
            result.closed = true;
            result.end = pos + 1;
            return result;
        }
        if (c == '\\') {
            // A backslash as the very last byte leaves the loop and is reported as an unclosed
            // string.
            if (pos + 1 >= markup.size())
                break;
            const char d = markup[pos + 1];
            if (d == '\n') {
                // The reader drops the continuation line's first character.
                if (pos + 2 >= markup.size() || markup[pos + 2] != ' ')
                    problem("a continuation line that does not begin with a blank");
                // Backslash, line feed and the first character of the next line are skipped
                // together. pos may then lie past the end, which the loop condition catches.
                pos += 3;
                continue;
            }
            if (d == '"' || d == '\\') {
                result.text += d;
                ++result.escapes;
            } else if (d == 'n') {
                result.text += '\n';
                ++result.escapes;
            } else {
                // The two characters of an unknown escape are skipped and add nothing to the text.
                problem(std::string("an unknown escape \\") + d);
            }
            pos += 2;
            continue;
        }
        if (c == '^') {
            // This has to come before the letter pairs, where a second caret would be reported as
            // a letter out of range.
            if (pos + 1 < markup.size() && markup[pos + 1] == '^') {
                result.text += '^';
                ++result.escapes;
                pos += 2;
                continue;
            }
            if (pos + 2 >= markup.size())
                break;
            const char x = markup[pos + 1];
            const char y = markup[pos + 2];
            // A first letter a would give a value below 16. Of these only ^aj is accepted, 0 * 16
            // + 9 = 9, the tab; the others are reported and add nothing.
            if (x == 'a') {
                if (y == 'j') {
                    result.text += '\t';
                } else {
                    problem("a caret form ^a that the reader drops");
                }
            } else if (!isLetterAtoP(x) || !isLetterAtoP(y)) {
                problem(std::string("a caret form with letters outside a to p: ^") + x + y);
            } else {
                // The first letter is the upper four bits and the second the lower four: ^oj gives
                // 14 * 16 + 9 = 233, the byte 0xE9.
                result.text += static_cast<char>(((x - 'a') << 4) | (y - 'a'));
            }
            pos += 3;
            continue;
        }
        // These characters are reported but still kept in the text, so the search for the closing
        // quote goes on.
        if (c == '\n') {
            problem("a line that ends inside a string without a backslash");
        } else if (c == '<' || c == '>') {
            problem("a raw \"<\" or \">\" inside a string (the reader's searches for tags could stop there)");
        }
        result.text += c;
        ++pos;
    }
    problem("a string that does not close");
    result.end = markup.size();
    return result;
}

namespace {

// The part of the document that the current line belongs to. The usual path is Header, Body,
// Trailer, End. From Trailer the checker goes into a header/footer block, a footnote block or
// object data, and comes back to Trailer when that ends.
enum class Region { Header, Body, Trailer, HeaderFooterBlock, FootnoteBlock, ObjectData, End };
// A field start leads to Instruction, <FV> to Value and the field end back to None. Text is
// treated as an instruction in the first of these and as paragraph content in the other two.
enum class FieldState { None, Instruction, Value };

// Walks the document once, line by line, as a state machine. region_, field_, inTable_ and
// paragraphOpen_ say where it stands; problems and counts gather in result_. An object serves one
// run, because run() moves the result out. The document is held as a view and must outlive the
// object.
class Checker {
public:
    Checker(std::string_view document, std::size_t maxLine) : doc_(document), maxLine_(maxLine) {}

    CheckResult run() {
        checkBytes();
        splitLines();
        if (lines_.empty()) {
            problem(0, "the document is empty");
            return std::move(result_);
        }
        // The start line is checked first because its keyword decides which tag opens the body.
        checkStartLine(lines_[0]);
        std::size_t i = 1;
        // handleLine returns the index of the next line to read, which is beyond i even when a tag
        // takes several lines, so the loop always advances.
        while (i < lines_.size())
            i = handleLine(i);
        // Rules that compare names across the document can be judged only once all lines are read.
        finish();
        return std::move(result_);
    }

private:
    // ---- bytes and lines ----------------------------------------------------

    void checkBytes() {
        // Returns at the first bad byte, so a file with foreign line ends gives one problem and
        // not one for each line.
        for (std::size_t i = 0; i < doc_.size(); ++i) {
            const auto c = static_cast<unsigned char>(doc_[i]);
            if (c >= 0x80)
                return problemAt(i, "a byte outside 7-bit ASCII");
            if (c == '\r')
                return problemAt(i, "a carriage return");
            if (c == '\t')
                return problemAt(i, "a raw tab");
            if (c < 0x20 && c != '\n')
                return problemAt(i, "a control byte");
        }
        if (!doc_.empty() && doc_.back() != '\n')
            problem(0, "the last line has no line feed");
    }

    void splitLines() {
        std::size_t start = 0;
        while (start < doc_.size()) {
            std::size_t end = doc_.find('\n', start);
            if (end == std::string_view::npos)
                end = doc_.size();
            // starts_ and lines_ grow together: starts_[i] is the offset in doc_ of lines_[i]. The
            // line views leave out the line feed.
            starts_.push_back(start);
            lines_.push_back(doc_.substr(start, end - start));
            result_.summary.maxLineLength = std::max(result_.summary.maxLineLength, end - start);
            // The line has just been added, so lines_.size() is its number counted from 1.
            if (end - start > maxLine_)
                problem(static_cast<int>(lines_.size()), "a line of " + std::to_string(end - start) + " bytes");
            // Stepping over the line feed means that a final one adds no empty line: the text a,
            // line feed, b, line feed gives two lines, with starts 0 and 2.
            start = end + 1;
        }
    }

    void problem(int line, std::string text) {
        result_.problems.push_back("line " + std::to_string(line) + ": " + std::move(text));
    }
    // Counts line feeds from the beginning instead of using starts_, because checkBytes runs
    // before splitLines has filled it. The cost arises at most once or twice per document.
    void problemAt(std::size_t offset, std::string text) {
        problem(static_cast<int>(std::count(doc_.begin(), doc_.begin() + static_cast<std::ptrdiff_t>(offset), '\n')) +
                    1,
                std::move(text));
    }

    // Finds the first start beyond the offset and goes one back. With starts 0, 10 and 25, offset
    // 12 gives index 1. The line feed that ends a line belongs to that line. The offset must not
    // come before the first start.
    std::size_t lineOf(std::size_t offset) const {
        auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
        return static_cast<std::size_t>(it - starts_.begin()) - 1;
    }

    void checkStartLine(std::string_view line) {
        std::vector<std::string> words = splitItems(line);
        if (line.substr(0, 7) == "*START ")
            startKeyword_ = "*START";
        if (!(line.substr(0, 7) == "*BEGIN " || line.substr(0, 7) == "*START "))
            problem(1, "no *BEGIN or *START start line");
        // VERSION= has 8 characters, so the word needs at least 9 and its digit is at index 8. The
        // size tests come first and guard the reads after them.
        if (words.size() < 3 || words[2].substr(0, 8) != "VERSION=" || words[2].size() < 9 ||
            !std::isdigit(static_cast<unsigned char>(words[2][8]))) {
            problem(1, "the third word of the start line is not VERSION= and a number");
        }
        if (line.find("  ") != std::string_view::npos)
            problem(1, "the start line's words are not separated by single blanks");
    }

    // ---- the line loop ------------------------------------------------------

    std::size_t handleLine(std::size_t i) {
        // The order of the tests matters: object data is not markup, and lines after *END are
        // wrong whatever they hold, so both are settled before the line is looked at as a tag.
        std::string_view line = lines_[i];
        const int number = static_cast<int>(i) + 1;
        if (region_ == Region::ObjectData) {
            // Nothing but this exact line ends object data; other lines are not parsed, even if
            // they look like tags.
            if (line == "<end_data>") {
                if (!objectHasPageSize_)
                    problem(number, "object data without an AG_PAGESIZE line");
                region_ = Region::Trailer;
                count("end_data");
                return i + 1;
            }
            // The counter is still 0 on the first data line, so only that one is tested for the
            // opening words.
            if (objectDataLines_ == 0 && line.substr(0, 23) != "*START GRAPHICS VERSION")
                problem(number, "object data that does not begin with *START GRAPHICS VERSION");
            if (line.substr(0, 11) == "AG_PAGESIZE")
                objectHasPageSize_ = true;
            if (line.find('<') != std::string_view::npos)
                problem(number, "a \"<\" inside object data");
            ++objectDataLines_;
            return i + 1;
        }
        if (region_ == Region::End) {
            problem(number, "a line after *END");
            return i + 1;
        }
        if (line.empty()) {
            problem(number, "an empty line");
            return i + 1;
        }
        if (line[0] == '*') {
            if (line.substr(0, 4) == "*END") {
                if (region_ != Region::Trailer || !sawEndDocuments_)
                    problem(number, "*END before <end_documents>");
                // The region changes even when *END comes too early, so each later line is
                // reported as standing after it.
                region_ = Region::End;
                if (i + 1 != lines_.size())
                    problem(number, "*END is not the last line");
            } else {
                problem(number, "a line that begins with * in the middle of the document");
            }
            return i + 1;
        }
        // Continuation lines of strings and attributes are consumed together with their tag, so a
        // line that arrives here without "<" belongs to nothing.
        if (line[0] != '<') {
            problem(number, "a line that is neither a tag nor part of a string");
            return i + 1;
        }
        std::size_t keywordEnd = line.find_first_of(" >", 1);
        if (keywordEnd == std::string_view::npos)
            keywordEnd = line.size();
        const std::string keyword(line.substr(1, keywordEnd - 1));
        // Counted before the tag is checked, so the tag counts in the summary include malformed
        // tags.
        count(keyword);
        // Text tags take a path of their own, since their strings may run over lines and hold
        // escaped characters that must be decoded from doc_.
        if (keyword == "T" || keyword == "text")
            return textTag(i, keyword);
        std::size_t last = i;
        const std::string whole = continued(std::string(line), last);
        // line now points into whole, which has to stay alive until tag() returns.
        line = whole;
        if (line.back() != '>') {
            problem(number, "a tag that does not end with \">\" on its line");
            return i + 1;
        }
        // What stands between the keyword and the final ">", with its leading blank: for <P
        // "Normal" bold > this is the blank, the quoted name and bold with a blank on either side.
        // For <RS> it is empty.
        const std::string_view inside = line.substr(keywordEnd, line.size() - 1 - keywordEnd);
        tag(number, keyword, line, inside);
        return last + 1;
    }

    void count(const std::string &keyword) { ++result_.summary.tags[keyword]; }

    // A tag's attributes may go on over continuation lines: a line that ends
    // with a blank and a backslash, and the next that begins with a blank.
    // The reader drops the backslash, the line feed and that blank; so does
    // this, joining the lines after lines_[last] onto text for as long as it
    // ends so.  last becomes the tag's last line.
    std::string continued(std::string text, std::size_t &last) {
        while (text.ends_with(" \\") && last + 1 < lines_.size()) {
            // Only the backslash goes; the blank before it stays and separates the joined
            // attributes.
            text.pop_back();
            const std::string_view next = lines_[++last];
            if (next.empty() || next[0] != ' ') {
                problem(static_cast<int>(last) + 1, "a continuation line that does not begin with a blank");
            }
            // Drops the first character of the next line, blank or not, and guards against an
            // empty line, where substr(1) would throw.
            text += next.substr(next.empty() ? 0 : 1);
        }
        return text;
    }

    // ---- text tags ----------------------------------------------------------

    std::size_t textTag(std::size_t i, const std::string &keyword) {
        const int number = static_cast<int>(i) + 1;
        // The offset right after the keyword. For a T tag at offset 100 this is 102, where a blank
        // and the opening quote must follow, so the string itself starts at 104.
        const std::size_t quote = starts_[i] + 1 + keyword.size();
        if (doc_.substr(quote, 2) != " \"") {
            problem(number, "a text tag whose string does not follow the keyword after one blank");
            return i + 1;
        }
        DecodedString s = decodeString(doc_, quote + 2);
        for (const std::string &p : s.problems)
            problem(number, p);
        // The closing quote is at s.end - 1, and its line is where the attributes begin. The test
        // for 0 prevents an unsigned underflow.
        std::size_t last = lineOf(s.end == 0 ? quote : s.end - 1);
        const std::size_t lineEnd = starts_[last] + lines_[last].size();
        // Taken before continued() moves last, so only a wrapped string counts as several lines,
        // not wrapped attributes.
        const bool multiLine = last != i;
        // An unclosed string ends at the end of the document, which can lie beyond lineEnd; the
        // comparison then gives a length of 0 instead of an underflow.
        const std::string attributeText =
            continued(std::string(doc_.substr(s.end, lineEnd > s.end ? lineEnd - s.end : 0)), last);
        const std::string_view tail = attributeText;
        // Two endings are allowed: ">" directly after the string, or attributes between a blank
        // and a closing " >".
        if (tail != ">" && !(tail.size() >= 3 && tail.front() == ' ' && tail.substr(tail.size() - 2) == " >")) {
            problem(number,
                    "a text tag that does not end with \">\" or with attributes and \" >\": " + std::string(tail));
        }
        std::vector<std::string> items =
            tail.size() > 1 ? splitItems(tail.substr(0, tail.size() - 1)) : std::vector<std::string>{};
        result_.summary.mostRunAttributes = std::max(result_.summary.mostRunAttributes, items.size());
        result_.summary.escapes += s.escapes;
        textString(number, s.text, items, multiLine, std::string_view(doc_).substr(starts_[i], lineEnd - starts_[i]));
        return last + 1;
    }

    // Applies the rules for a decoded string. Colour and font names are checked wherever the tag
    // stands; after that the text counts as a field instruction or as paragraph content, depending
    // on field_.
    void textString(int number, const std::string &text, const std::vector<std::string> &items, bool multiLine,
                    std::string_view raw) {
        DocumentSummary &summary = result_.summary;
        summary.longestString = std::max(summary.longestString, text.size());
        if (text.size() >= kLongString)
            ++summary.longStrings;
        if (!items.empty())
            ++summary.formattedRuns;
        // Works on decoded text, so a byte written as a caret form counts. The loop variable is
        // unsigned to make the comparison with 0x80 hold for such bytes.
        for (unsigned char c : text) {
            if (c >= 0x80)
                ++summary.highBytes;
        }
        for (const std::string &item : items) {
            const std::vector<std::string> parts = splitColons(item);
            const std::string name = lower(parts[0]);
            if (name == "color" && parts.size() >= 2)
                useColour(number, unquote(parts[1]));
            if (name == "face" && parts.size() >= 2)
                useFace(number, unquote(parts[1]));
            if ((name == "color" || name == "face") && parts.size() >= 2 && parts[1].find(' ') != std::string::npos &&
                parts[1].front() != '"')
                problem(number, "a name with blanks that is not quoted: " + item);
        }
        if (region_ == Region::Header || region_ == Region::Trailer) {
            problem(number, "a text tag outside the body and the blocks");
            return;
        }
        // Instruction text is not shown as part of the paragraph, so it neither opens one nor adds
        // to its tabs.
        if (field_ == FieldState::Instruction) {
            instruction(number, text, multiLine, raw);
            return;
        }
        // A paragraph's tag comes after its text. Text therefore opens the paragraph and the next
        // P tag closes it; a break, a cell end or a section in between is reported.
        paragraphOpen_ = true;
        const int tabs = static_cast<int>(std::count(text.begin(), text.end(), '\t'));
        paragraphTabs_ += tabs;
        summary.tabs += tabs;
        summary.maxTabsInParagraph = std::max(summary.maxTabsInParagraph, paragraphTabs_);
    }

    // The tags between a field's start and its value.
    void instruction(int number, const std::string &text, bool multiLine, std::string_view raw) {
        if (multiLine)
            problem(number, "a field instruction wrapped over several lines");
        // Counts the text tags since the field start, so that the page-number test below can
        // insist on the first one.
        ++instructionTags_;
        // The kind "page?" is given to a field start without attributes. It becomes a page number
        // only if its first instruction reads page_number; otherwise the text falls through to the
        // shown fields.
        if (fieldKind_ == "page?" && instructionTags_ == 1 && text == "page_number") {
            // Compared with the raw markup, since escapes or attributes would decode to the same
            // text but be a different spelling.
            if (raw != "<T \"page_number\">")
                problem(number, "a page-number instruction not written as <T \"page_number\">");
            ++result_.summary.pageNumberFields;
            return;
        }
        if (fieldKind_ == "fieldtype:19") {
            ++result_.summary.pageNumberFields;
            return;
        }
        if (fieldKind_ == "outdated" && lower(text.substr(0, 5)) == "date ") {
            ++result_.summary.dateFields;
            return;
        }
        if (fieldKind_ == "fieldtype:16") {
            // macro "WP_HYPERLINK@" -pass "jump" -pass "file"
            constexpr std::string_view head = "macro \"WP_HYPERLINK@\" -pass \"";
            // The instruction is taken apart in steps, each tried only while ok holds. For a jump
            // of Top and a file of notes.aw, the text between the first pair of quotes after -pass
            // is Top and that between the second pair is notes.aw. Either may be empty.
            bool ok = text.substr(0, head.size()) == head;
            std::size_t p = head.size();
            std::size_t close = ok ? text.find('"', p) : std::string::npos;
            ok = ok && close != std::string::npos;
            std::string jump = ok ? text.substr(p, close - p) : "";
            constexpr std::string_view middle = " -pass \"";
            // When ok still holds, close is a real index, so close + 1 is at most the size and
            // substr cannot throw.
            ok = ok && text.substr(close + 1, middle.size()) == middle;
            p = close + 1 + middle.size();
            close = ok ? text.find('"', p) : std::string::npos;
            // The second closing quote must be the last character, so nothing may follow the file
            // name.
            ok = ok && close == text.size() - 1;
            std::string file = ok ? text.substr(p, close - p) : "";
            if (!ok) {
                problem(number,
                        "a hyperlink instruction not of the form macro \"WP_HYPERLINK@\" -pass \"...\" -pass \"...\"");
            } else if (jump.find_first_of("->") != std::string::npos || file.find_first_of("->") != std::string::npos) {
                // find_first_of looks for either character, not for the pair. The text is already
                // decoded, so a ">" written as ^do, 3 * 16 + 14 = 0x3E, is found as well.
                problem(number, "a hyperlink target with \"-\" or \">\"");
            }
            ++result_.summary.hyperlinks;
            return;
        }
        // Whatever matched none of the kinds above counts as a shown field, once for each such
        // text tag.
        ++result_.summary.shownFields;
    }

    // ---- other tags ---------------------------------------------------------

    void tag(int number, const std::string &keyword, std::string_view line, std::string_view inside) {
        // The extra content is reported, but the tag is still handled below, so the regions stay
        // in step with the document.
        if (isBareTag(keyword)) {
            if (!inside.empty())
                problem(number, "<" + keyword + "> with something before its \">\"");
        }
        switch (region_) {
        case Region::Header: headerTag(number, keyword, line, inside); return;
        case Region::Body:
            // The end of the main flow is handled here and not in bodyTag, because blocks share
            // bodyTag and have end tags of their own.
            if (keyword == "end_flow") {
                closeBody(number, "<end_flow>");
                region_ = Region::Trailer;
                return;
            }
            bodyTag(number, keyword, line, inside);
            return;
        case Region::HeaderFooterBlock:
        case Region::FootnoteBlock: blockTag(number, keyword, line, inside); return;
        case Region::Trailer: trailerTag(number, keyword, line, inside); return;
        // handleLine deals with these two regions before it gets to tags.
        case Region::ObjectData:
        case Region::End: return;
        }
    }

    // The items of a tag with attributes: "" when there are none, the items
    // before " >" otherwise.  Anything else is a problem.
    std::vector<std::string> attributes(int number, const std::string &keyword, std::string_view rest) {
        if (rest.empty())
            return {};
        // A blank must also stand in front, which separates the first attribute from the name or
        // keyword before it.
        if (rest.front() != ' ' || rest.back() != ' ') {
            problem(number, "<" + keyword + "> whose attributes do not end with a blank before \">\"");
        }
        return splitItems(rest);
    }

    void headerTag(int number, const std::string &keyword, std::string_view line, std::string_view inside) {
        if (keyword == "Applix")
            return;
        if (keyword == "Globals") {
            attributes(number, keyword, inside);
            return;
        }
        if (keyword == "color") {
            // The min keeps substr in range when the tag has nothing after its keyword.
            auto name = quotedName(inside.substr(std::min<std::size_t>(1, inside.size())));
            int values = 0;
            if (name && inside.size() > 0 && inside[0] == ' ') {
                // The rest after the name begins with a colon, so splitting :0:0:0:100 gives an
                // empty part and four numbers. The empty part is skipped and values becomes 4.
                for (const std::string &part : splitColons(name->second)) {
                    if (!part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
                            return std::isdigit(static_cast<unsigned char>(c));
                        }))
                        ++values;
                }
            }
            // The order of the tests protects the last one: four values mean that the rest is not
            // empty, so front() may be read.
            if (!name || values != 4 || name->second.front() != ':') {
                problem(number, "a colour definition not of the form <color \"Name\":c:m:y:k>");
                return;
            }
            if (name->first.size() > 19)
                problem(number, "a colour name longer than 19 characters");
            // From the first definition on, useColour accepts only names in this set and no longer
            // the built-in ones.
            definedColours_.insert(name->first);
            ++result_.summary.colourDefinitions;
            return;
        }
        if (keyword == "start_styles" || keyword == "end_styles")
            return;
        if (keyword == "style") {
            styleTag(number, inside);
            return;
        }
        if (keyword == "start_flow") {
            sawStartFlow_ = true;
            // After a *START start line the body begins here; after *BEGIN it begins at <WP400>.
            if (startKeyword_ == "*START")
                region_ = Region::Body;
            return;
        }
        if (keyword == "WP400") {
            if (!sawStartFlow_)
                problem(number, "<WP400> before <start_flow>: the reader would collect no section");
            // The body is entered even if <start_flow> was absent, so the tags that follow are
            // judged by the body's rules and not each reported as a header tag.
            region_ = Region::Body;
            return;
        }
        (void)line;
        problem(number, "<" + keyword + "> in the header");
    }

    void styleTag(int number, std::string_view inside) {
        // The size test makes substr(1) valid, and a missing name stops the next condition before
        // inside[0] is read.
        auto name = inside.size() > 1 ? quotedName(inside.substr(1)) : std::nullopt;
        if (!name || inside[0] != ' ') {
            problem(number, "a style without a quoted name after one blank");
            return;
        }
        // <style "X"> is refused and <style "X" > accepted; paragraph tags, in contrast, may end
        // right after the name.
        if (name->second.empty())
            problem(number, "a style without attributes (write at least a blank before \">\")");
        if (name->first.size() > 29)
            problem(number, "a style name longer than 29 characters");
        std::vector<std::string> items = attributes(number, "style", name->second);
        // The parent's name is the item after the word parent, not a part joined by a colon. It
        // must belong to a style already read.
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (lower(items[k]) != "parent")
                continue;
            if (k != 0)
                problem(number, "\"parent\" after other attributes (they would be lost)");
            if (k + 1 >= items.size() || items[k + 1].front() != '"') {
                problem(number, "\"parent\" without a quoted name after it");
            } else if (!styles_.contains(unquote(items[k + 1]))) {
                problem(number, "a parent that is not defined before: " + items[k + 1]);
            } else {
                ++result_.summary.styleParents;
            }
        }
        formatItems(number, items);
        // Added last, so a style cannot name itself as its parent unless an earlier style had the
        // same name.
        styles_.insert(name->first);
    }

    // Colours of borders and shading, fonts; shared by styles, paragraphs, cells.
    void formatItems(int number, const std::vector<std::string> &items) {
        // Up to four sides may be given in one tag; the flag makes them count as one border in the
        // summary.
        bool border = false;
        for (const std::string &item : items) {
            const std::vector<std::string> parts = splitColons(item);
            const std::string name = lower(parts[0]);
            if (name == "lb" || name == "tb" || name == "rb" || name == "bb") {
                border = true;
                // The colour is the fourth part of a side. It may be left empty or out, in which
                // case there is nothing to look up.
                if (parts.size() >= 4 && !parts[3].empty())
                    useColour(number, unquote(parts[3]));
            } else if (name == "shading") {
                ++result_.summary.shadings;
                // The third and fourth parts of shading are colours, and each may be empty or
                // absent.
                for (std::size_t k = 2; k < parts.size() && k < 4; ++k) {
                    if (!parts[k].empty())
                        useColour(number, unquote(parts[k]));
                }
            } else if (name == "face" && parts.size() >= 2) {
                useFace(number, unquote(parts[1]));
            }
        }
        if (border)
            ++result_.summary.borders;
    }

    void useColour(int number, const std::string &name) {
        // The built-in names are valid only while the document has defined no colour of its own.
        // Both lookups compare the exact spelling, letter case included.
        const bool found = definedColours_.empty() ? std::find(std::begin(kBuiltInColours), std::end(kBuiltInColours),
                                                               name) != std::end(kBuiltInColours)
                                                   : definedColours_.contains(name);
        if (!found)
            problem(number, "a colour the reader cannot find: " + name);
    }

    void useFace(int number, const std::string &face) {
        if (std::any_of(face.begin(), face.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            problem(number, "a font name with digits (the reader keeps only letters and blanks): " + face);
    }

    // Tags of the body and of the blocks after it.
    void bodyTag(int number, const std::string &keyword, std::string_view line, std::string_view inside) {
        // The counter runs on through the body and the blocks and is never reset, so a <WP400> is
        // passed over only as the very first tag.
        const bool firstTag = bodyTags_++ == 0;
        if (keyword == "WP400" && firstTag && startKeyword_ == "*START" && region_ == Region::Body) {
            return; // after a *START start line the body begins at start_flow; WP400 is passed over
        }
        if (keyword == "P" || keyword == "para") {
            paragraphTag(number, keyword, inside);
        } else if (keyword == "S_F" || keyword == "start_field") {
            fieldStart(number, inside);
        } else if (keyword == "FV" || keyword == "field_value") {
            if (field_ != FieldState::Instruction)
                problem(number, "<FV> outside a field");
            // The state moves on even after a problem, so one misplaced tag does not make the text
            // after it count as an instruction.
            field_ = FieldState::Value;
        } else if (keyword == "E_F" || keyword == "end_field") {
            if (field_ != FieldState::Value)
                problem(number, "<E_F> without <FV> before it");
            if (line != "<E_F>")
                problem(number, "a field end not written <E_F>");
            field_ = FieldState::None;
            fieldKind_.clear();
        } else if (keyword == "picture") {
            pictureTag(number, inside);
        } else if (keyword == "RS") {
            structure(number, "<RS>");
            // Later rows come while inTable_ is set, so only the first <RS> of a table counts it.
            if (!inTable_)
                ++result_.summary.tables;
            inTable_ = true;
        } else if (keyword == "CE") {
            // Text in a cell must have had its P tag before the cell's own tag, which comes at the
            // cell's end.
            if (paragraphOpen_)
                problem(number, "text without its paragraph tag before <CE>");
            if (!inTable_)
                problem(number, "<CE> outside a table");
            std::vector<std::string> items = attributes(number, keyword, inside);
            formatItems(number, items);
            // A cell with the attribute last ends the table. Without one, inTable_ stays set and
            // the next break, section or end of the flow is reported.
            if (std::find(items.begin(), items.end(), "last") != items.end()) {
                inTable_ = false;
                ++result_.summary.lastCells;
            }
        } else if (keyword == "section") {
            sectionTag(number, line);
        } else if (keyword == "page_break" || keyword == "column_break") {
            structure(number, "<" + keyword + ">");
        } else {
            problem(number, "<" + keyword + "> in the body");
        }
    }

    // A tag that must not stand inside a paragraph, a field or a table.
    void structure(int number, const std::string &what) {
        // Only reports and leaves the state alone, unlike closeBody, which also resets it.
        if (paragraphOpen_)
            problem(number, "text without its paragraph tag before " + what);
        if (field_ != FieldState::None)
            problem(number, what + " inside a field");
        // <RS> is let through because a table has several rows.
        if (inTable_ && what != "<RS>")
            problem(number, what + " inside a table");
    }

    // Ends the current paragraph, whose text came before this tag. A tag without a readable style
    // name returns early and leaves the paragraph open.
    void paragraphTag(int number, const std::string &keyword, std::string_view inside) {
        if (keyword == "para")
            problem(number, "the long form <para> (the reader looks for \"<P\" before \"<para\")");
        if (field_ != FieldState::None)
            problem(number, "a paragraph tag inside a field");
        auto name = inside.size() > 1 && inside[0] == ' ' ? quotedName(inside.substr(1)) : std::nullopt;
        if (!name) {
            problem(number, "a paragraph tag without a quoted style name after one blank");
            return;
        }
        if (!styles_.contains(name->first))
            problem(number, "a paragraph style that is not defined: " + name->first);
        std::vector<std::string> items = attributes(number, keyword, name->second);
        if (std::find(items.begin(), items.end(), "localtabs") != items.end())
            ++result_.summary.localTabStops;
        for (const std::string &item : items) {
            const std::string stop = lower(item.substr(0, 3));
            if (stop == "lt:" || stop == "rt:" || stop == "ct:" || stop == "dt:")
                ++result_.summary.tabStopItems;
        }
        formatItems(number, items);
        // The next paragraph starts with no text and no tabs.
        paragraphOpen_ = false;
        paragraphTabs_ = 0;
        ++result_.summary.paragraphs;
    }

    void fieldStart(int number, std::string_view inside) {
        if (field_ != FieldState::None)
            problem(number, "a field inside a field");
        // Everything remembered about a field is set anew here, so nothing of an earlier field,
        // such as its doctype, carries over.
        field_ = FieldState::Instruction;
        instructionTags_ = 0;
        pictureDoctype_ = -1;
        // A start tag without attributes may be a page number; instruction() decides that from the
        // first text.
        fieldKind_ = inside.empty() ? "page?" : "";
        if (inside.substr(0, 11) == " footnote \"") {
            // The prefix has 11 characters and the last is the quote, so the quoted name begins at
            // index 10.
            auto name = quotedName(inside.substr(10));
            if (!name || !name->second.empty()) {
                problem(number, "a footnote reference not written <S_F footnote \"name\">");
                return;
            }
            if (name->first.size() > 15)
                problem(number, "a footnote name longer than 15 characters");
            result_.summary.footnoteReferences.push_back(name->first);
            return;
        }
        for (const std::string &item : attributes(number, "S_F", inside)) {
            const std::string name = lower(item);
            // If several items name a kind, the last one wins. The comparison is made in lower
            // case.
            if (name == "outdated" || name.substr(0, 10) == "fieldtype:")
                fieldKind_ = name;
            // doctype: has 8 characters, so the number starts at index 8. atoi gives 0 for text
            // that is no number, which still counts as a doctype being present; only -1 means
            // none.
            if (name.substr(0, 8) == "doctype:")
                pictureDoctype_ = std::atoi(name.c_str() + 8);
            if (name == "footnote")
                problem(number, "a footnote reference not written <S_F footnote \"name\">");
        }
    }

    void pictureTag(int number, std::string_view inside) {
        // The doctype is remembered from the field's start tag, so a picture depends on both the
        // open field and its attributes.
        if (field_ != FieldState::Value || pictureDoctype_ < 0) {
            problem(number, "a picture outside the value of a field with doctype");
        }
        auto name = inside.size() > 1 && inside[0] == ' ' ? quotedName(inside.substr(1)) : std::nullopt;
        if (!name) {
            problem(number, "a picture without a quoted name after one blank");
            return;
        }
        std::string plain;
        for (std::size_t k = 0; k < name->first.size(); ++k) {
            plain += name->first[k];
            if (name->first[k] == '\\') {
                // A doubled backslash stands for one. The undoubled name is what finish() later
                // compares with the object names.
                if (k + 1 < name->first.size() && name->first[k + 1] == '\\') {
                    ++k;
                } else {
                    problem(number, "a single backslash in a picture name (write it doubled)");
                }
            }
        }
        std::vector<std::string> items = attributes(number, "picture", name->second);
        for (const std::string &item : items) {
            // The lower-case comparison recognises the attribute in any spelling, and the exact
            // one then accepts only xScale.
            if (lower(item.substr(0, 7)) == "xscale:" && item.substr(0, 7) != "xScale:")
                problem(number, "write xScale with a capital S");
            if (lower(item.substr(0, 7)) == "yscale:" && item.substr(0, 7) != "yScale:")
                problem(number, "write yScale with a capital S");
        }
        // 201 is the same number that object tags carry after their name; pictures with another
        // doctype are listed as named after files.
        if (pictureDoctype_ == 201) {
            result_.summary.embeddedPictures.push_back(plain);
        } else {
            result_.summary.filePictures.push_back(plain);
        }
    }

    void sectionTag(int number, std::string_view line) {
        structure(number, "<section>");
        ++result_.summary.sections;
        if (line.substr(0, 10) != "<section  ") {
            problem(number, "a section tag without two blanks after its keyword (the reader skips one character)");
            return;
        }
        // Index 9 is the second blank. Taking off these 9 characters and the final ">" leaves size
        // - 10, which is at least 1 here, so back() may be read.
        std::string_view rest = line.substr(9, line.size() - 10);
        if (!(rest.back() == ' ' || rest.back() == '"')) {
            problem(number, "a section tag whose last attribute runs into \">\"");
        }
        std::vector<std::string> items = splitItems(rest);
        for (std::size_t k = 0; k < items.size(); ++k) {
            const std::vector<std::string> parts = splitColons(items[k]);
            const std::string name = lower(parts[0]);
            if (name == "landscape")
                ++result_.summary.landscapeSections;
            // columns:2 counts as several columns and columns:1 does not.
            if (name == "columns" && parts.size() > 1 && std::atoi(parts[1].c_str()) > 1)
                ++result_.summary.multiColumnSections;
            const bool reference = name == "oddheader" || name == "oddfooter" || name == "evenheader" ||
                                   name == "evenfooter" || name == "firstheader" || name == "firstfooter";
            // The attribute names are compared in lower case, but their values Inherit and Normal
            // must be spelt exactly so.
            if (!reference || parts.size() < 2)
                continue;
            if (parts[1] == "Inherit") {
                if (name != "evenheader" && name != "evenfooter")
                    problem(number, "Inherit on a reference other than an even one");
                ++result_.summary.inheritedHeaders;
            } else if (parts[1] == "Normal") {
                // The block name is a separate item after the reference, as in oddheader:Normal
                // "H1".
                if (k + 1 >= items.size() || items[k + 1].front() != '"') {
                    problem(number, "a Normal reference without a quoted block name after it");
                    continue;
                }
                // Moves k past the name, so the loop does not read it as an attribute.
                std::string block = unquote(items[++k]);
                if (std::find(referenceNames_.begin(), referenceNames_.end(), block) != referenceNames_.end()) {
                    problem(number, "a block named by a second Normal reference: " + block);
                }
                referenceNames_.push_back(block);
                // Kept in the order of the section tags, which finish() compares with the order of
                // the blocks.
                result_.summary.headerFooterReferences.push_back(block);
            }
        }
    }

    // Ends the main flow or a block. The state is reset after reporting, so an open paragraph,
    // field or table does not cause more problems in the next block.
    void closeBody(int number, const std::string &what) {
        if (paragraphOpen_)
            problem(number, "text without its paragraph tag before " + what);
        if (field_ != FieldState::None)
            problem(number, what + " inside a field");
        if (inTable_)
            problem(number, what + " inside a table (no last cell)");
        paragraphOpen_ = false;
        field_ = FieldState::None;
        inTable_ = false;
    }

    void blockTag(int number, const std::string &keyword, std::string_view line, std::string_view inside) {
        const bool headerFooter = region_ == Region::HeaderFooterBlock;
        // Only the end tag that matches the block closes it; the other kind is reported below and
        // the checker stays in the block.
        if (keyword == (headerFooter ? "end_hdrftr" : "end_footnote")) {
            closeBody(number, "<" + keyword + ">");
            region_ = Region::Trailer;
            return;
        }
        if (keyword == "section" || keyword == "end_flow" || keyword.substr(0, 6) == "start_" ||
            keyword.substr(0, 4) == "end_") {
            problem(number, "<" + keyword + "> inside a block");
            return;
        }
        // Blocks follow the rules of the body and use the same styles and colours.
        bodyTag(number, keyword, line, inside);
    }

    void trailerTag(int number, const std::string &keyword, std::string_view line, std::string_view inside) {
        (void)line;
        if (keyword == "start_hdrftr" || keyword == "start_footnote") {
            auto name = inside.size() > 1 && inside[0] == ' ' ? quotedName(inside.substr(1)) : std::nullopt;
            // Nothing may stand after the name. A malformed tag does not open the block, so its
            // contents are then reported as tags after the main flow.
            if (!name || !name->second.empty()) {
                problem(number, "<" + keyword + "> not written with a quoted name directly before \">\"");
                return;
            }
            if (keyword == "start_hdrftr") {
                result_.summary.headerFooterBlocks.push_back(name->first);
                region_ = Region::HeaderFooterBlock;
            } else {
                result_.summary.footnoteBodies.push_back(name->first);
                region_ = Region::FootnoteBlock;
            }
            return;
        }
        if (keyword == "object") {
            auto name = inside.size() > 1 && inside[0] == ' ' ? quotedName(inside.substr(1)) : std::nullopt;
            if (!name || (name->second != ":201 x" && name->second != ":201")) {
                problem(number, "an object tag not written <object \"name\":201 x>");
            } else {
                result_.summary.objects.push_back(name->first);
            }
            // Entered even when the tag is malformed, since the lines that follow are data and
            // would otherwise be read as markup.
            region_ = Region::ObjectData;
            objectDataLines_ = 0;
            objectHasPageSize_ = false;
            return;
        }
        if (keyword == "end_data")
            return;
        if (keyword == "end_documents") {
            // *END is accepted only after this has been seen.
            sawEndDocuments_ = true;
            return;
        }
        problem(number, "<" + keyword + "> after the main flow");
    }

    // ---- the whole document -------------------------------------------------

    void finish() {
        DocumentSummary &summary = result_.summary;
        if (region_ == Region::ObjectData)
            problem(static_cast<int>(lines_.size()), "an object without <end_data>");
        if (region_ != Region::End)
            problem(static_cast<int>(lines_.size()), "the document does not end with *END");
        if (summary.sections == 0)
            problem(0, "no section tag in the body");
        // A comparison of lists: a block left out, one too many or two exchanged all fail.
        if (summary.headerFooterBlocks != summary.headerFooterReferences) {
            problem(0, "the header/footer blocks do not stand in the order in which the section tags name them");
        }
        // Footnotes are compared as sets, so bodies may stand in any order. A set smaller than its
        // list shows that a name occurs twice.
        std::set<std::string> references(summary.footnoteReferences.begin(), summary.footnoteReferences.end());
        std::set<std::string> bodies(summary.footnoteBodies.begin(), summary.footnoteBodies.end());
        if (references.size() != summary.footnoteReferences.size())
            problem(0, "two footnote references with one name");
        if (bodies.size() != summary.footnoteBodies.size())
            problem(0, "two footnote bodies with one name");
        if (references != bodies)
            problem(0, "footnote references and bodies do not match");
        std::set<std::string> objects;
        for (const std::string &name : summary.objects) {
            // Names are stored in lower case, so Chart1 and chart1 count as the same object, and a
            // picture finds its object whatever the letter case.
            if (!objects.insert(lower(name)).second)
                problem(0, "two objects named " + name);
            if (lower(name) == "object")
                problem(0, "an object named \"object\"");
        }
        for (const std::string &picture : summary.embeddedPictures) {
            if (!objects.contains(lower(picture)))
                problem(0, "an embedded picture without its object: " + picture);
        }
    }

    std::string_view doc_;
    std::size_t maxLine_;
    CheckResult result_;
    // Views into doc_, not copies.
    std::vector<std::string_view> lines_;
    std::vector<std::size_t> starts_;
    // Stays *BEGIN unless the start line opens with *START, so a wrong start line is treated like
    // *BEGIN.
    std::string startKeyword_ = "*BEGIN";
    Region region_ = Region::Header;
    bool sawStartFlow_ = false;
    bool sawEndDocuments_ = false;
    // std::less<> allows lookups with a string_view without building a string.
    std::set<std::string, std::less<>> styles_;
    std::set<std::string, std::less<>> definedColours_;
    std::vector<std::string> referenceNames_;
    // True from the first paragraph text until the P tag that ends it.
    bool paragraphOpen_ = false;
    int paragraphTabs_ = 0;
    FieldState field_ = FieldState::None;
    // The field's kind in lower case: outdated or fieldtype: with its number, "page?" for a start
    // tag without attributes, or empty.
    std::string fieldKind_;
    int instructionTags_ = 0;
    int pictureDoctype_ = -1;
    bool inTable_ = false;
    int bodyTags_ = 0;
    int objectDataLines_ = 0;
    bool objectHasPageSize_ = false;
};

} // namespace

// A fresh Checker for each call, so no state passes between documents. The document has to live
// only until the call returns.
CheckResult checkDocument(std::string_view document, std::size_t maxLine) { return Checker(document, maxLine).run(); }

std::string describeProblems(const CheckResult &result, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < result.problems.size() && i < limit; ++i) {
        out += result.problems[i];
        out += '\n';
    }
    // With 25 problems and a limit of 20, the text has 20 lines and then "... and 5 more".
    if (result.problems.size() > limit)
        out += "... and " + std::to_string(result.problems.size() - limit) + " more\n";
    return out;
}

} // namespace awtest
