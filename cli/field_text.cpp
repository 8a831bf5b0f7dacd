/*
 * Obtains calendar dates and writes them as text. today reads the local clock and parseIsoDate
 * reads a yyyy-mm-dd string; either CivilDate can then go to isoDate or formatDate. Month and
 * weekday names are fixed English tables, so the locale does not affect them.
 */
#include "field_text.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace awconvert {

namespace {

constexpr const char *kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char *kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The format must consume three ints; output beyond 63 characters is cut off.
std::string printf2(const char *format, int a, int b, int c) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

} // namespace

CivilDate today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, whereas CivilDate months start at 1.
    return {local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)};
}

std::optional<CivilDate> parseIsoDate(std::string_view text) {
    int year = 0;
    unsigned month = 0, day = 0;
    char tail = 0;
    std::string copy(text);
    // sscanf alone would accept shorter numbers, so length and dashes are checked first. The
    // trailing %c catches leftovers: "2024-01-5x" converts four items, not three, and is rejected.
    if (copy.size() != 10 || copy[4] != '-' || copy[7] != '-' ||
        std::sscanf(copy.c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &tail) != 3) {
        return std::nullopt;
    }
    std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    // Rejects well-formed text that names no real day, such as 2023-02-29.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    return CivilDate{year, month, day};
}

std::string isoDate(const CivilDate &d) {
    return printf2("%04d-%02d-%02d", d.year, static_cast<int>(d.month), static_cast<int>(d.day));
}

std::string formatDate(const CivilDate &d, uint8_t format) {
    int y = d.year;
    int m = static_cast<int>(d.month);
    int day = static_cast<int>(d.day);
    // The range check keeps the table index valid; a bad month prints as "?", which the substr
    // below leaves intact.
    std::string month = (m >= 1 && m <= 12) ? kMonths[m - 1] : "?";
    std::string shortMonth = month.substr(0, 3);
    switch (format) {
    case 0: return month + " " + std::to_string(day) + ", " + std::to_string(y);
    case 1: return std::to_string(day) + " " + month + " " + std::to_string(y);
    case 2: return printf2("%02d/%02d/%02d", m, day, y % 100);
    case 3: return printf2("%02d/%02d/%02d", day, m, y % 100);
    case 4: return isoDate(d);
    case 5: return shortMonth + " " + std::to_string(day) + ", " + std::to_string(y);
    case 6: return printf2("%02d/%02d/%04d", m, day, y);
    case 7: return printf2("%02d.%02d.%04d", day, m, y);
    case 8: {
        std::chrono::sys_days days{std::chrono::year{y} / std::chrono::month{d.month} / std::chrono::day{d.day}};
        // c_encoding counts from Sunday as 0, matching the order of kWeekdays.
        unsigned weekday = std::chrono::weekday{days}.c_encoding();
        return std::string(kWeekdays[weekday % 7]) + ", " + month + " " + std::to_string(day) + ", " +
               std::to_string(y);
    }
    // Pads the day by hand, giving 05-Mar-2024.
    case 9: return (day < 10 ? "0" : "") + std::to_string(day) + "-" + shortMonth + "-" + std::to_string(y);
    // An unknown format number falls back to the ISO form, like format 4.
    default: return isoDate(d);
    }
}

} // namespace awconvert
