#include "html_escape.h"

#include <cctype>
#include <cstdio>

namespace awconvert {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void appendEscaped(std::string &out, char32_t c) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: appendCodePoint(out, c); break;
    }
}

} // namespace

std::string htmlText(std::string_view bytes, Encoding encoding) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte == '\r') {
            continue;
        }
        char32_t c = codePoint(byte, encoding);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
            c = kReplacement;
        }
        appendEscaped(out, c);
    }
    return out;
}

std::string escapeHtml(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch; break;
        }
    }
    return out;
}

std::string percentEncode(std::string_view utf8, bool keepSlash) {
    std::string out;
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || (keepSlash && c == '/')) {
            out += ch;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string fileUrl(std::string_view utf8Path) {
    std::string path(utf8Path);
    for (char &c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '/';
    if (drive) {
        return "file:///" + path.substr(0, 2) + percentEncode(path.substr(2), true);
    }
    if (path.starts_with("/")) {
        return "file://" + percentEncode(path, true);
    }
    return percentEncode(path, true);
}

} // namespace awconvert
