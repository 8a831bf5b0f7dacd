#include "markdown_renderer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "field_text.h"
#include "flow_format.h"
#include "html_escape.h"
#include "html_renderer.h"

namespace awconvert {

namespace {

// Emphasis a Markdown reader can show; underline and raised or lowered
// text have no form and are dropped.
enum Marker : uint8_t { kStrike = 1, kBold = 2, kItalic = 4 };
constexpr std::array<Marker, 3> kOpeningOrder = {kStrike, kBold, kItalic};

std::string_view delimiter(Marker marker) {
    switch (marker) {
    case kStrike: return "~~";
    case kBold: return "**";
    case kItalic: return "*";
    }
    return {};
}

uint8_t markersOf(const CharFormat &f) {
    return static_cast<uint8_t>((f.strike ? kStrike : 0) | (f.bold ? kBold : 0) | (f.italic ? kItalic : 0));
}

// A character that is neither white space nor punctuation (nor a symbol,
// which newer readers count as punctuation): one that a delimiter may touch
// from inside whatever stands on its other side.
bool isWordCharacter(char32_t c) {
    if (c < 0x80) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    // Letters and digits of the Latin-1 and Windows-1252 ranges.
    static constexpr char32_t kOthers[] = {0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x00AA,
                                           0x00B2, 0x00B3, 0x00B5, 0x00B9, 0x00BA, 0x00BC, 0x00BD, 0x00BE};
    if (std::find(std::begin(kOthers), std::end(kOthers), c) != std::end(kOthers)) {
        return true;
    }
    return c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
}

// Characters a Markdown reader takes for syntax wherever they stand; the
// ones that matter only at the start of a line are escaped there.
constexpr std::string_view kAlwaysEscaped = "\\`*_[]<&|~";
constexpr std::string_view kEscapedAtLineStart = "#>-+=";

bool shortcodeCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '+' ||
           c == '-';
}

// A link destination, written between angle brackets (a reader that finds
// bare URLs in text would otherwise take what follows the link for more of
// its URL): the characters that would end it percent-encoded.
std::string destination(std::string_view url) {
    std::string out;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == '(' || c == ')' || c == '<' || c == '>' || c == '\\') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

// A picture's file as the machine finds it: a name relative to the
// document's folder, never one on another machine.
std::optional<std::filesystem::path> localFile(const std::string &utf8Name, const std::string &folder) {
    if (utf8Name.empty() || utf8Name.starts_with("//") || utf8Name.starts_with("\\\\")) {
        return std::nullopt;
    }
    std::string name = utf8Name;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::filesystem::path path(name);
    if (path.is_relative() && !folder.empty()) {
        path = std::filesystem::path(folder) / path;
    }
    return path;
}

bool isImageFile(const std::filesystem::path &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::array<unsigned char, 8> head{};
    size_t got = std::fread(head.data(), 1, head.size(), file);
    std::fclose(file);
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool png = got == 8 && std::equal(std::begin(kPng), std::end(kPng), head.begin());
    bool jpeg = got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    bool gif = got >= 6 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8' &&
               (head[4] == '7' || head[4] == '9') && head[5] == 'a';
    return png || jpeg || gif;
}

// What each byte of the document becomes: its UTF-8 form (escaped where
// Markdown would read it as syntax), and whether it is a word character.
class MarkdownBytes {
public:
    struct Form {
        std::array<char, 5> bytes{};
        uint8_t length = 0;
        bool word = false;
        bool asIs = false; // written as it stands, wherever it stands
        std::string_view view() const { return {bytes.data(), length}; }
    };

    explicit MarkdownBytes(Encoding encoding) {
        for (unsigned b = 0; b < 256; ++b) {
            Form &form = forms_[b];
            auto c = static_cast<unsigned char>(b);
            std::string utf8;
            char32_t point = c < 0x80 ? c : codePoint(c, encoding);
            if (c < 0x20 || (point >= 0x7F && point < 0xA0)) {
                // Control characters are no text; line breaks and tabs are
                // handled apart.
                appendCodePoint(utf8, 0xFFFD);
            } else if (kAlwaysEscaped.find(static_cast<char>(c)) != std::string_view::npos) {
                utf8 = {'\\', static_cast<char>(c)};
            } else {
                appendUtf8(utf8, c, encoding);
            }
            std::copy(utf8.begin(), utf8.end(), form.bytes.begin());
            form.length = static_cast<uint8_t>(utf8.size());
            form.word = isWordCharacter(point);
            form.asIs = c >= 0x20 && c < 0x7F && utf8.size() == 1 && c != ':' && c != '!' &&
                        kEscapedAtLineStart.find(static_cast<char>(c)) == std::string_view::npos;
        }
    }

    const Form &operator[](unsigned char c) const { return forms_[c]; }

private:
    std::array<Form, 256> forms_;
};

// Writes a flow as Markdown, as the events come.  Paragraphs are set off
// by blank lines; a table is a pipe table written row by row (its first
// row the header); notes paired with their references are footnotes, each
// defined where its text comes; everything else the model knows and
// Markdown cannot say (alignment, indents, fonts, sections, columns) is
// left out.
//
// Emphasis is the delicate part: a delimiter only counts where the
// characters on either side allow it, and those on the far side are not
// known when it is written.  So a delimiter only ever touches a word
// character on its inner side (which every reader accepts, whatever lies
// beyond): white space and punctuation at either end of an emphasised run
// are held until the next word character shows whether they stand inside
// the run or after it.
class MarkdownWriter : public BlockWriter {
public:
    // Beyond this, held white space and punctuation end the emphasis
    // around them, so that holding costs little.
    static constexpr size_t kHeldBytes = 4 * 1024;
    static constexpr size_t kMarkTextBytes = 64;
    static constexpr size_t kImageChecksKept = 1024;
    // A line break in a table cell, set off by a blank: a reader of the
    // text that drops the tag must not glue the words on either side.
    static constexpr std::string_view kCellBreak = " <br>";

    MarkdownWriter(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : out_(out), name_(name), lookups_(lookups), options_(options), bytes_(options.encoding) {
        for (unsigned c = 0; c < 256; ++c) {
            asIs_[c] = bytes_[static_cast<unsigned char>(c)].asIs;
        }
    }

    void beginParagraph(const ParaFormat &) override {
        lineStart_ = !inCell_;
        listDigits_ = 0;
        if (!inCell_) {
            blockStarted_ = false;
        } else {
            paragraphShown_ = false;
        }
    }

    void text(const CharFormat &f, std::string_view run) override {
        if (mark_) {
            keepMarkText(run);
            return;
        }
        if (!enterPiece(f, run)) {
            return;
        }
        writeRun(run);
    }

    void tab(const CharFormat &f, const TabPiece &) override {
        if (!enterPiece(f)) {
            return;
        }
        if (lineStart_ || pendingBreak_) {
            return; // leading white space would be dropped, or start a code block
        }
        edge(inCell_ ? " " : "\t");
    }

    void field(const CharFormat &f, const FieldPiece &piece) override {
        if (!enterPiece(f)) {
            return;
        }
        bool date = piece.kind == static_cast<uint8_t>(FieldKind::Date);
        if (!piece.stored.empty() && !(date && options_.datesGiven)) {
            writeRun(piece.stored);
        } else if (date) {
            writeRun(formatDate(options_.date, piece.format));
        } else if (piece.kind == static_cast<uint8_t>(FieldKind::PageNumber)) {
            writeRun(kPageNumberPlaceholder);
        }
    }

    void picture(const CharFormat &f, const PicturePiece &piece) override {
        if (!enterPiece(f, {}, true)) {
            return;
        }
        std::string name = toUtf8(piece.name, options_.encoding);
        if (!piece.embedded && readableImage(name)) {
            edge("![" + escapedLabel(name) + "](<" + destination(fileUrl(name)) + ">)");
            return;
        }
        std::string label = (piece.embedded ? "[graphic " : "[picture ") + name + "]";
        std::optional<std::string> link = piece.embedded ? lookups_.graphicLink(piece.name) : std::nullopt;
        if (link && !linkOpen_) {
            edge("[" + escapedLabel(label) + "](<" + destination(percentEncode(*link, true)) + ">)");
            return;
        }
        writeUtf8(label);
    }

    void endParagraph() override {
        flushPending({}, false);
        endInline();
        closeLink();
        pendingBreak_ = false;
        if (!inCell_ && blockStarted_) {
            put("\n");
        }
    }

    void beginNoteMark(int32_t number) override {
        flushPending({}, true);
        endInline();
        closeLink();
        breakLine();
        begin();
        put("[^" + std::to_string(number) + "]");
        lineStart_ = false;
        if (!defined_.contains(number)) {
            referenced_.try_emplace(number);
        }
        mark_ = number;
    }
    void endNoteMark() override { mark_.reset(); }

    void beginFootnotes() override { appendix_ = true; }

    void beginNote(int32_t number) override {
        auto referenced = referenced_.find(number);
        if (referenced == referenced_.end()) {
            return; // no mark names it: its text stays as plain paragraphs
        }
        referenced_.erase(referenced);
        defined_.insert(number);
        note_ = number;
        notePrefix_ = "[^" + std::to_string(number) + "]: ";
    }
    void endNote() override {
        if (note_ && !notePrefix_.empty()) {
            // A note without text: a definition all the same, so that its
            // mark does not stand there as text.
            startBlock();
            put("&nbsp;\n");
        }
        note_.reset();
        notePrefix_.clear();
    }

    void beginRow(const RowStart &) override {
        if (!inTable_) {
            startBlock();
            inTable_ = true;
            rowIndex_ = 0;
        } else {
            put(indent());
        }
        put("|");
        cells_ = 0;
        inCell_ = true;
    }
    void beginCell(const CellStart &) override {
        // The cells past the header's are joined to the last column: a
        // reader would drop them.
        bool joined = rowIndex_ > 0 && cells_ >= columns_;
        if (!joined) {
            put(cells_ == 0 ? " " : " | ");
            cellShown_ = false;
        }
        ++cells_;
    }
    void endCell() override {
        flushPending({}, false);
        endInline();
        closeLink();
        pendingBreak_ = false;
    }
    void endRow() override {
        size_t written = rowIndex_ == 0 ? cells_ : std::min(cells_, columns_);
        put(" |");
        if (rowIndex_ == 0) {
            columns_ = std::max<size_t>(cells_, 1);
        }
        for (size_t i = std::max<size_t>(written, 1); i < columns_; ++i) {
            put("  |");
        }
        put("\n");
        if (rowIndex_ == 0) {
            put(indent());
            put("|");
            for (size_t i = 0; i < columns_; ++i) {
                put(" --- |");
            }
            put("\n");
        }
        ++rowIndex_;
        inCell_ = false;
    }
    void endTable() override { inTable_ = false; }

    void pageBreak() override {
        startBlock();
        put("---\n");
    }

    void close() override {}

    // The notes whose marks came but whose text did not: defined by their
    // marks, so that no mark is left pointing nowhere.
    void finish() {
        for (const auto &[number, markText] : referenced_) {
            note_ = number;
            notePrefix_ = "[^" + std::to_string(number) + "]: ";
            startBlock();
            put(markText.empty() ? std::string("&nbsp;") : markText);
            put("\n");
        }
        referenced_.clear();
        note_.reset();
    }

private:
    // ---- Blocks ---------------------------------------------------------------

    // What lines after a note's first stand behind, so that they stay in it.
    std::string_view indent() const { return note_ ? "    " : ""; }

    // A block begins: a blank line after the one before, and in a note its
    // definition or the indent that keeps the block in the note.
    void startBlock() {
        if (written_) {
            put("\n");
        }
        written_ = true;
        if (appendix_ && !note_ && !separated_) {
            // The notes the reader did not pair follow the body as it gave
            // them, set off by a rule.
            separated_ = true;
            put("---\n\n");
        }
        if (!notePrefix_.empty()) {
            put(notePrefix_);
            notePrefix_.clear();
        } else {
            put(indent());
        }
    }

    // The paragraph shows its first character.
    void begin() {
        if (inCell_) {
            if (cellShown_ && !paragraphShown_) {
                put(kCellBreak);
            }
            cellShown_ = true;
            paragraphShown_ = true;
            return;
        }
        if (!blockStarted_) {
            startBlock();
            blockStarted_ = true;
        }
    }

    // ---- Pieces ---------------------------------------------------------------

    // A piece arrives with its formatting; false: it is not written (it
    // is a note's mark, which the reference stands for).
    // following: the piece's text, if it is text; bracketed: the piece
    // begins with a bracket of its own (a picture's).
    bool enterPiece(const CharFormat &f, std::string_view following = {}, bool bracketed = false) {
        if (mark_) {
            return false;
        }
        flushPending(following, bracketed || (f.link != link_ && f.link != 0));
        wanted_ = markersOf(f);
        if (f.link != link_) {
            endInline();
            closeLink();
            link_ = f.link;
            openLink();
        }
        return true;
    }

    void openLink() {
        if (link_ == 0) {
            return;
        }
        if (!cachedLink_ || cachedLink_->number != link_) {
            cachedLink_ = lookups_.link(link_);
            cachedLink_->number = link_;
        }
        std::string href = linkHref(*cachedLink_, options_.encoding);
        if (href.empty()) {
            return;
        }
        linkTarget_ = destination(href);
        breakLine();
        begin();
        put("[");
        lineStart_ = false;
        linkOpen_ = true;
    }

    void closeLink() {
        if (linkOpen_) {
            put("](<");
            put(linkTarget_);
            put(">)");
            linkOpen_ = false;
        }
        link_ = 0;
    }

    // The document's bytes, a character at a time, plain stretches at once.
    void writeRun(std::string_view run) {
        size_t i = 0;
        while (i < run.size()) {
            auto c = static_cast<unsigned char>(run[i]);
            const MarkdownBytes::Form &form = bytes_[c];
            if (form.asIs && !lineStart_ && !pendingBreak_ && listDigits_ == 0 && open_ == 0 && wanted_ == 0) {
                // Most text: no emphasis to keep clear of, the stretch goes
                // out as it stands.
                size_t end = i + 1;
                while (end < run.size() && asIs_[static_cast<unsigned char>(run[end])]) {
                    ++end;
                }
                begin();
                put(run.substr(i, end - i));
                i = end;
                continue;
            }
            if (form.asIs && !lineStart_ && !pendingBreak_ && listDigits_ == 0) {
                // A stretch that stands as it is: its word characters commit
                // what is held, what follows the last of them is held.
                size_t end = i + 1;
                size_t lastWord = form.word ? i + 1 : std::string_view::npos;
                while (end < run.size() && bytes_[static_cast<unsigned char>(run[end])].asIs) {
                    if (bytes_[static_cast<unsigned char>(run[end])].word) {
                        lastWord = end + 1;
                    }
                    ++end;
                }
                if (lastWord == std::string_view::npos) {
                    edge(run.substr(i, end - i));
                } else {
                    std::string_view words = run.substr(i, lastWord - i);
                    if (!form.word) {
                        // The stretch starts with punctuation or a blank: held
                        // (or written) as such, the word after it commits.
                        size_t firstWord = i;
                        while (!bytes_[static_cast<unsigned char>(run[firstWord])].word) {
                            ++firstWord;
                        }
                        edge(run.substr(i, firstWord - i));
                        words = run.substr(firstWord, lastWord - firstWord);
                    }
                    word(words);
                    if (lastWord < end) {
                        edge(run.substr(lastWord, end - lastWord));
                    }
                }
                i = end;
                continue;
            }
            if (c == ':' && holdsName(run.substr(i + 1))) {
                return; // the rest of the run waits for the next
            }
            if (c == '!' && i + 1 == run.size()) {
                pendingBang_ = true;
                return;
            }
            character(c, run.substr(i + 1));
            ++i;
        }
    }

    // A colon and the name characters after it that end the run: whether
    // they open an emoji's short name only the next run can say.  Held,
    // unless there are too many for a name.
    bool holdsName(std::string_view rest) {
        static constexpr size_t kLongestName = 64;
        size_t n = 0;
        while (n < rest.size() && shortcodeCharacter(static_cast<unsigned char>(rest[n]))) {
            ++n;
        }
        if (n != rest.size() || n > kLongestName) {
            return false;
        }
        pendingColon_ = true;
        pendingName_ = rest;
        return true;
    }

    // UTF-8 text of our own (a picture's name), through the same escapes.
    void writeUtf8(std::string_view utf8) {
        for (size_t i = 0; i < utf8.size(); ++i) {
            auto c = static_cast<unsigned char>(utf8[i]);
            if (c >= 0x80) {
                edgeOrWord(utf8.substr(i, 1), true);
            } else {
                character(c, utf8.substr(i + 1));
            }
        }
    }

    // One byte that needs a look: line breaks, tabs, escapes, the start of
    // a line.  rest: the bytes after it in the run.
    void character(unsigned char c, std::string_view rest) {
        if (c == '\r') {
            return;
        }
        if (c == '\n') {
            endInline();
            pendingBreak_ = true;
            return;
        }
        if (c == ' ' || c == '\t') {
            if (!lineStart_ && !pendingBreak_) {
                edge(c == ' ' || inCell_ ? " " : "\t");
            }
            return;
        }
        const MarkdownBytes::Form &form = bytes_[c];
        std::string escaped;
        std::string_view shown = form.view();
        if (c == ':' && mayOpenShortcode(rest)) {
            shown = "\\:"; // it could open an emoji's short name
        } else if (kEscapedAtLineStart.find(static_cast<char>(c)) != std::string_view::npos &&
                   (lineStart_ || pendingBreak_)) {
            escaped = {'\\', static_cast<char>(c)};
            shown = escaped;
        } else if ((c == '.' || c == ')') && listDigits_ > 0 && listDigits_ <= 9) {
            escaped = {'\\', static_cast<char>(c)}; // digits then this would start a list item
            shown = escaped;
        }
        bool digit = c >= '0' && c <= '9';
        bool startsLine = lineStart_ || pendingBreak_;
        edgeOrWord(shown, form.word);
        listDigits_ = digit && (startsLine || listDigits_ > 0) ? listDigits_ + 1 : 0;
    }

    void edgeOrWord(std::string_view shown, bool isWord) {
        if (isWord) {
            word(shown);
        } else {
            edge(shown);
        }
    }

    // A colon or an exclamation mark that ended the last run, now that what
    // follows it is known.  bracketed: a link's or an image's bracket
    // follows, which after a "!" would make an image.
    void flushPending(std::string_view following, bool bracketed) {
        if (pendingBang_) {
            pendingBang_ = false;
            edge(bracketed ? "\\!" : "!");
        }
        if (!pendingColon_) {
            return;
        }
        pendingColon_ = false;
        std::string name = std::move(pendingName_);
        pendingName_.clear();
        // Nothing after it (the paragraph ends, a tab follows): no name.
        bool opens = !following.empty() && mayOpenShortcode(name + std::string(following.substr(0, 64)));
        edge(opens ? "\\:" : ":");
        writeRun(name);
    }

    // Whether a colon before these bytes could open an emoji's short name
    // (":name:"): name characters up to a colon, or up to the end of what
    // is known.
    static bool mayOpenShortcode(std::string_view following) {
        size_t i = 0;
        while (i < following.size() && shortcodeCharacter(static_cast<unsigned char>(following[i]))) {
            ++i;
        }
        return i > 0 && (i == following.size() || following[i] == ':');
    }

    // Word characters: what is held goes before them, inside the emphasis
    // they stay in or after the emphasis that ends; the emphasis they want
    // opens just before them.
    void word(std::string_view shown) {
        breakLine();
        begin();
        if (open_ != wanted_) {
            uint8_t closed = 0;
            while (!stack_.empty() && (open_ & ~wanted_) != 0) {
                Marker top = stack_.back();
                put(delimiter(top));
                closed |= top;
                open_ = static_cast<uint8_t>(open_ & ~top);
                stack_.pop_back();
            }
            bool adjacent = held_.empty();
            put(held_);
            held_.clear();
            bool first = true;
            for (Marker marker : kOpeningOrder) {
                if ((wanted_ & marker) != 0 && (open_ & marker) == 0) {
                    // Delimiters that close and open at one place would run
                    // together into one that means something else.
                    if (first && closed != 0 && adjacent && lastPut_ == delimiter(marker).back()) {
                        put("<!-- -->");
                    }
                    first = false;
                    put(delimiter(marker));
                    open_ |= marker;
                    stack_.push_back(marker);
                }
            }
        } else {
            put(held_);
            held_.clear();
        }
        put(shown);
        lineStart_ = false;
    }

    // White space and punctuation: held while emphasis is open.
    void edge(std::string_view shown) {
        if (shown.empty()) {
            return;
        }
        breakLine();
        if (open_ == 0) {
            begin();
            put(shown);
            lineStart_ = false;
            listDigits_ = 0;
            return;
        }
        held_ += shown;
        if (held_.size() > kHeldBytes) {
            endInline();
        }
    }

    // The emphasis open ends before what is held, which then goes out.
    void endInline() {
        while (!stack_.empty()) {
            put(delimiter(stack_.back()));
            stack_.pop_back();
        }
        open_ = 0;
        put(held_);
        held_.clear();
    }

    // A line break waits for the text after it: at the end of a paragraph
    // it would stand as a backslash.
    void breakLine() {
        if (!pendingBreak_) {
            return;
        }
        pendingBreak_ = false;
        if (inCell_) {
            put(kCellBreak);
            return;
        }
        put("\\\n");
        put(indent());
        lineStart_ = true;
        listDigits_ = 0;
    }

    // The text of a note's mark, kept (a little of it) to define the note
    // by should its text never come.
    void keepMarkText(std::string_view run) {
        auto note = referenced_.find(*mark_);
        if (note != referenced_.end() && note->second.size() < kMarkTextBytes) {
            note->second += escapedLabel(toUtf8(run.substr(0, kMarkTextBytes), options_.encoding));
        }
    }

    std::string escapedLabel(std::string_view utf8) const {
        std::string out;
        for (char ch : utf8) {
            if (kAlwaysEscaped.find(ch) != std::string_view::npos) {
                out += '\\';
            }
            out += static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch;
        }
        return out;
    }

    bool readableImage(const std::string &name) {
        auto known = imageChecks_.find(name);
        if (known != imageChecks_.end()) {
            return known->second;
        }
        std::optional<std::filesystem::path> path = localFile(name, name_.folder);
        bool image = path && isImageFile(*path);
        if (imageChecks_.size() >= kImageChecksKept) {
            imageChecks_.clear();
        }
        imageChecks_.emplace(name, image);
        return image;
    }

    // ---- Output ---------------------------------------------------------------

    // Straight to the output, which buffers: the many small writes cost a
    // copy each and nothing more.
    void put(std::string_view bytes) {
        if (!bytes.empty()) {
            out_.write(bytes);
            lastPut_ = bytes.back();
        }
    }

    ByteSink &out_;
    const DocumentName &name_;
    DocumentLookups &lookups_;
    const RenderOptions &options_;
    MarkdownBytes bytes_;
    std::array<bool, 256> asIs_; // bytes_[c].asIs, packed for the scan of plain text
    char lastPut_ = 0;

    bool written_ = false; // a block has been written
    bool blockStarted_ = false;
    bool lineStart_ = false;
    bool pendingBreak_ = false;
    bool pendingBang_ = false;  // a "!" ended the last run
    bool pendingColon_ = false; // a colon ended the last run ...
    std::string pendingName_;   // ... and these name characters after it
    int listDigits_ = 0;        // digits since the line's start

    uint8_t wanted_ = 0;        // the emphasis of the piece being written
    uint8_t open_ = 0;          // the emphasis whose delimiters are written ...
    std::vector<Marker> stack_; // ... in the order they were
    std::string held_;

    int32_t link_ = 0;
    bool linkOpen_ = false;
    std::string linkTarget_;
    std::optional<LinkTargets> cachedLink_;

    bool inTable_ = false;
    bool inCell_ = false;
    bool cellShown_ = false;      // the cell has shown something
    bool paragraphShown_ = false; // the cell's paragraph being written has
    size_t cells_ = 0;
    size_t columns_ = 0; // the header row's cells
    size_t rowIndex_ = 0;

    bool appendix_ = false;
    bool separated_ = false;
    std::optional<int32_t> mark_;
    std::optional<int32_t> note_;
    std::string notePrefix_;                    // the note's definition, until its first block
    std::map<int32_t, std::string> referenced_; // marks written, notes not yet defined
    std::set<int32_t> defined_;

    std::map<std::string, bool> imageChecks_;
};

// Headers and footers are left out: Markdown has no place for them.
class NoBlockWriter : public BlockWriter {};

class MarkdownFormat : public FlowFormat {
public:
    MarkdownFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : FlowFormat(document_), document_(out, name, lookups, options) {}

    bool needsBlock(int32_t) const override { return false; }
    uint32_t openFlags() const override { return AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT; }

    void finish(const std::vector<std::string> &) override { document_.finish(); }

protected:
    std::unique_ptr<BlockWriter> blockWriter(ByteSink &) override { return std::make_unique<NoBlockWriter>(); }

private:
    MarkdownWriter document_;
};

class MarkdownEvents : public MarkdownEventWriter {
public:
    MarkdownEvents(ByteSink &out, const DocumentName &name, DocumentLookups &lookups, const RenderOptions &options)
        : writer_(out, name, lookups, options) {}
    FlowSink &events() override { return writer_; }
    void finish() override { writer_.finish(); }

private:
    MarkdownWriter writer_;
};

} // namespace

std::unique_ptr<MarkdownEventWriter> makeMarkdownEventWriter(ByteSink &out, const DocumentName &name,
                                                             DocumentLookups &lookups, const RenderOptions &options) {
    return std::make_unique<MarkdownEvents>(out, name, lookups, options);
}

std::unique_ptr<DocumentFormat> makeMarkdownFormat(ByteSink &out, const DocumentName &name, DocumentLookups &lookups,
                                                   const RenderOptions &options) {
    return std::make_unique<MarkdownFormat>(out, name, lookups, options);
}

} // namespace awconvert
