#include "tricky_documents.h"

#include <cstdint>

namespace awgolden {

namespace {

// A small deterministic generator, so that the documents never change.
class Numbers {
public:
    explicit Numbers(uint32_t seed) : state_(seed) {}
    uint32_t next(uint32_t below) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % below;
    }

private:
    uint32_t state_;
};

const char *const kWords[] = {"harbour", "tide", "a", "lantern", "rope", "quay", "gull", "net", "salt", "oar"};

std::string header() {
    return "*BEGIN WORDS VERSION=430/320 ENCODING=7BIT\n"
           "<Applix Words>\n"
           "<color \"Black\":0:0:0:255>\n"
           "<color \"White\":0:0:0:0>\n"
           "<start_styles>\n"
           "<style \"Normal\" face:\"Times New Roman\" size:11 justifyleft >\n"
           "<style \"Body\" parent \"Normal\" firstindent:250 postparaspacing:60 >\n"
           "<style \"Boxed\" parent \"Normal\" lb:20:0:Black tb:20:0:Black rb:20:0:Black bb:20:0:Black "
           "shading:1:Black:White >\n"
           "<style \"Tabs\" parent \"Normal\" lt:500 rt:6000:. >\n"
           "<style \"Big\" parent \"Body\" face:\"Helvetica\" size:18 bold >\n"
           "<end_styles>\n"
           "<start_flow>\n"
           "<WP400>\n";
}

// A section tag follows the text it lays out.
std::string footer() {
    return "<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 "
           "bottommargin:1000 >\n<end_flow>\n<end_documents>\n*END WORDS\n";
}

// Words up to about `length` characters, with now and then an escape or
// a caret form.
std::string text(Numbers &n, int length) {
    std::string out;
    while (static_cast<int>(out.size()) < length) {
        if (!out.empty()) {
            out += ' ';
        }
        switch (n.next(12)) {
        case 0: out += "^ab"; break;       // a byte written as a caret pair
        case 1: out += "\\\"q\\\""; break; // escaped quotes
        case 2: out += "^aj"; break;       // a tab
        case 3: out += "^^"; break;        // a caret
        case 4: out += "\\\\"; break;      // a backslash
        default: out += kWords[n.next(10)]; break;
        }
    }
    return out;
}

const char *const kStyles[] = {"Normal", "Body", "Boxed", "Tabs", "Big"};

std::string paragraphTag(Numbers &n, int i) {
    std::string style = kStyles[n.next(5)];
    switch (i % 9) {
    case 0: return "<P \"" + style + "\">\n";
    case 1: return "<P \"" + style + "\" leftindent:" + std::to_string(100 * n.next(8)) + " >\n";
    case 2: return "<para \"" + style + "\">\n";
    case 3: return "<P \"" + style + "\" localtabs lt:500 ct:3000 dt:4500 rt:6000:- >\n";
    case 4: return "<P \"" + style + "\" lt:500 \\\n rt:6000:. justifycenter >\n"; // runs on to the next line
    case 5: return "  <P \"" + style + "\" shading:2:Black:White >\n";             // blanks before the tag
    case 6: return "<P \"" + style + "\" lt:700:\"x >\n";                          // an odd quote
    case 7: return "<P>\n";                                                        // no style
    default: return "<P \"" + style + "\" rightindent:" + std::to_string(50 * n.next(10)) + " >\n";
    }
}

// Paragraphs of every length up to a little more than a window, so that
// their tags fall at every distance from the window's end.
std::string paragraphs(uint32_t seed, bool crlf) {
    Numbers n(seed);
    std::string doc = header();
    for (int i = 0; i < 700; ++i) {
        int length = static_cast<int>(n.next(i % 50 == 0 ? 5000 : 300));
        int pieces = static_cast<int>(n.next(3)) + 1;
        for (int k = 0; k < pieces; ++k) {
            std::string t = text(n, length / pieces);
            // Strings longer than a line are wrapped between words: the line
            // ends with a backslash and the next begins with a blank that
            // the reader drops.
            std::string wrapped;
            size_t lineStart = 0;
            for (size_t at = 0; at < t.size(); ++at) {
                if (t[at] == ' ' && at - lineStart > 70) {
                    wrapped += "\\\n ";
                    lineStart = at;
                }
                wrapped += t[at];
            }
            std::string attributes;
            switch (n.next(6)) {
            case 0: attributes = " bold"; break;
            case 1: attributes = " italic color:\"Black\""; break;
            case 2: attributes = " face:\"Courier New\" size:9"; break;
            default: break;
            }
            doc += "<T \"" + wrapped + "\"" + attributes + ">\n";
        }
        if (i % 37 == 5) {
            // A continuation line that looks like a paragraph tag.
            doc += "<T \"before\\\n <P \\\"Big\\\"> after\">\n";
        }
        if (i % 41 == 7) {
            // "<para" and then "<P" in the same stretch: the "<P" wins.
            doc += "<para \"Boxed\">\n<T \"between\">\n";
        }
        doc += paragraphTag(n, i);
    }
    doc += footer();
    if (!crlf) {
        return doc;
    }
    std::string out;
    for (char c : doc) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

} // namespace

std::vector<std::pair<std::string, std::string>> trickyDocuments() {
    return {
        {"tricky-paragraphs", paragraphs(1, false)},
        {"tricky-paragraphs-2", paragraphs(2, false)},
        {"tricky-paragraphs-crlf", paragraphs(3, true)},
    };
}

} // namespace awgolden
