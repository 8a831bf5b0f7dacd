// What a field shows in a converted document: a date field the date of
// the conversion in the form its format code asks for, a page-number field
// a placeholder (a converted document has no pages).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace awconvert {

inline constexpr std::string_view kPageNumberPlaceholder = "#";

struct CivilDate {
    int year = 1970;
    unsigned month = 1; // 1-12
    unsigned day = 1;   // 1-31
    bool operator==(const CivilDate &) const = default;
};

// Today in local time.
CivilDate today();
// "YYYY-MM-DD", a real date; nothing otherwise.
std::optional<CivilDate> parseIsoDate(std::string_view text);

std::string isoDate(const CivilDate &date);

// The date in the form of a date field's format code:
//   0 December 22, 2026        5 Dec 22, 2026
//   1 22 December 2026         6 12/22/2026
//   2 12/22/26                 7 22.12.2026
//   3 22/12/26                 8 Tuesday, December 22, 2026
//   4 2026-12-22               9 22-Dec-2026
// and any other code the ISO form 2026-12-22.
std::string formatDate(const CivilDate &date, uint8_t format);

} // namespace awconvert
