#include "html_escape.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What each byte of the document becomes on a page, for one encoding; the
// bytes that stand as they are (nearly all of them) are marked, so that a
// stretch of them is copied in one piece.
class HtmlForms {
public:
    explicit HtmlForms(Encoding encoding) {
        for (int b = 0; b < 256; ++b) {
            auto byte = static_cast<unsigned char>(b);
            std::string &form = form_[byte];
            if (byte != '\r') {
                char32_t c = codePoint(byte, encoding);
                if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
                    c = kReplacement;
                }
                appendEscaped(form, c);
            }
            asIs_[byte] = form.size() == 1 && form[0] == static_cast<char>(byte);
        }
    }

    static const HtmlForms &of(Encoding encoding) {
        static const HtmlForms windows1252(Encoding::Windows1252), latin1(Encoding::Latin1);
        return encoding == Encoding::Latin1 ? latin1 : windows1252;
    }

    void append(std::string &out, std::string_view bytes) const {
        const char *p = bytes.data();
        const char *end = p + bytes.size();
        while (p < end) {
            const char *plain = p;
            p = plainEnd(p, end);
            out.append(plain, static_cast<size_t>(p - plain));
            for (; p < end && !asIs_[static_cast<unsigned char>(*p)]; ++p) {
                out += form_[static_cast<unsigned char>(*p)];
            }
        }
    }

private:
    static constexpr size_t kChunk = 16;

#if defined(__SSE2__)
    // The bytes of a chunk that do not stand as they are, as bits: the
    // controls but tab and line feed, the four that markup escapes, DEL, and
    // (whatever the encoding) every byte from 0x80 up.
    static unsigned specialBytes(__m128i chunk) {
        auto is = [chunk](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
        // Below 0x20 as a signed byte: the controls and everything from 0x80 up.
        __m128i control =
            _mm_andnot_si128(_mm_or_si128(is('\t'), is('\n')), _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20)));
        __m128i markup = _mm_or_si128(_mm_or_si128(is('&'), is('<')), _mm_or_si128(is('>'), is('"')));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, markup), is(0x7F))));
    }
#endif

    // The first byte from p on that does not stand as it is, or end: a
    // chunk at a time.  The bytes after the last whole chunk are looked at
    // in the chunk that ends at the end (over bytes looked at already), or
    // in a short run as a chunk filled up with plain bytes.
    static const char *plainEnd(const char *p, const char *end) {
#if defined(__SSE2__)
        auto load = [](const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
        const char *start = p;
        for (; end - p >= static_cast<ptrdiff_t>(kChunk); p += kChunk) {
            if (unsigned mask = specialBytes(load(p)); mask != 0) {
                return p + std::countr_zero(mask);
            }
        }
        auto left = static_cast<size_t>(end - p);
        if (left == 0) {
            return p;
        }
        unsigned mask = 0;
        if (end - start >= static_cast<ptrdiff_t>(kChunk)) {
            mask = specialBytes(load(end - kChunk)) >> (kChunk - left);
        } else {
            char chunk[kChunk];
            std::memset(chunk, 'a', sizeof chunk);
            auto copyTwo = [&chunk, p, left](auto word) {
                std::memcpy(&word, p, sizeof word);
                std::memcpy(chunk, &word, sizeof word);
                std::memcpy(&word, p + left - sizeof word, sizeof word);
                std::memcpy(chunk + left - sizeof word, &word, sizeof word);
            };
            if (left >= 8) {
                copyTwo(uint64_t{});
            } else if (left >= 4) {
                copyTwo(uint32_t{});
            } else if (left >= 2) {
                copyTwo(uint16_t{});
            } else {
                chunk[0] = *p;
            }
            mask = specialBytes(load(chunk));
        }
        return mask != 0 ? p + std::countr_zero(mask) : end;
#else
        const HtmlForms &forms = of(Encoding::Windows1252);
        while (p < end && forms.asIs_[static_cast<unsigned char>(*p)]) {
            ++p;
        }
        return p;
#endif
    }

    std::array<std::string, 256> form_;
    std::array<bool, 256> asIs_{};
};

} // namespace

void appendHtmlText(std::string &out, std::string_view bytes, Encoding encoding) {
    HtmlForms::of(encoding).append(out, bytes);
}

std::string htmlText(std::string_view bytes, Encoding encoding) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    appendHtmlText(out, bytes, encoding);
    return out;
}

std::string escapeHtml(std::string_view utf8) {
    // Markup, and the controls that no XML part may hold (a font name with a
    // 0x01 in it made a font table no client would open) nor a page show:
    // C0 but tab, line feed and return, DEL, and C1 (0xC2 0x80 to 0x9F).
    // Most of what is escaped (the CSS of styles) holds none of these.
    auto special = [](char c) {
        auto b = static_cast<unsigned char>(c);
        return c == '&' || c == '<' || c == '>' || c == '"' || (b < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
               b == 0x7F || b == 0xC2;
    };
    if (std::none_of(utf8.begin(), utf8.end(), special)) {
        return std::string(utf8);
    }
    std::string out;
    out.reserve(utf8.size());
    size_t plain = 0; // where the stretch not yet written begins
    for (size_t i = 0; i < utf8.size(); ++i) {
        std::string_view entity;
        size_t length = 1;
        auto b = static_cast<unsigned char>(utf8[i]);
        switch (utf8[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        default:
            if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
                length = 2;
            } else if (!((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F)) {
                continue;
            }
            entity = "\xEF\xBF\xBD"; // U+FFFD
            break;
        }
        out.append(utf8.substr(plain, i - plain));
        out += entity;
        i += length - 1;
        plain = i + 1;
    }
    out.append(utf8.substr(plain));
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
    bool drive =
        path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '/';
    if (drive) {
        return "file:///" + path.substr(0, 2) + percentEncode(path.substr(2), true);
    }
    if (path.starts_with("/")) {
        return "file://" + percentEncode(path, true);
    }
    return percentEncode(path, true);
}

} // namespace awconvert
