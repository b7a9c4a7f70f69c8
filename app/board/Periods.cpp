/*
 * Turns microseconds since the epoch into calendar keys, and a reader's request into keys of the
 * same form. Both paths go through WeekKey and DayKey, so a submission and a later lookup of its
 * period arrive at the same string.
 */
#include "board/Periods.h"

#include <chrono>
#include <cstdio>

namespace Vornik::Board {

namespace {

using namespace std::chrono;

std::string DayKey(sys_days day) {
    year_month_day ymd(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

// ISO 8601: weeks start on Monday; week 1 holds the year's first Thursday.
std::string WeekKey(sys_days day) {
    const weekday wd(day);
    // The week's Thursday decides which year the week belongs to: for Friday 2027-01-01 it is
    // 2026-12-31, so the year is 2026.
    const sys_days thursday = day - (wd.iso_encoding() - 1) * days{1} + days{3};
    const year isoYear = year_month_day(thursday).year();
    const sys_days firstThursdayWeek = sys_days(isoYear / January / 1);
    // Whole weeks since January 1 count the earlier Thursdays: 2026-12-31 is 364 days on, 364 / 7
    // + 1 = 53, giving 2026-W53.
    const int week = static_cast<int>((thursday - firstThursdayWeek).count() / 7) + 1;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-W%02d", static_cast<int>(isoYear), week);
    return text;
}

// floor rounds towards the past, so one microsecond before the epoch is 1969-12-31; truncation
// would give 1970-01-01.
sys_days DayOf(std::int64_t micros) { return floor<days>(sys_time<microseconds>(microseconds(micros))); }

std::optional<sys_days> ParseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // With only digits left, std::stoi below cannot throw.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const year_month_day ymd{year(std::stoi(text.substr(0, 4))), month(static_cast<unsigned>(std::stoi(text.substr(5, 2)))),
                             day(static_cast<unsigned>(std::stoi(text.substr(8, 2))))};
    // Refuses well-formed dates that do not exist, such as 2026-02-30.
    if (!ymd.ok()) return std::nullopt;
    return sys_days(ymd);
}

}  // namespace

std::vector<std::string> Periods::KeysAt(std::int64_t micros) {
    const sys_days day = DayOf(micros);
    return {"all", WeekKey(day), DayKey(day)};
}

std::optional<std::string> Periods::Resolve(const std::string& kind, const std::string& date, std::int64_t nowMicros) {
    sys_days day = DayOf(nowMicros);
    if (!date.empty()) {
        auto parsed = ParseDate(date);
        if (!parsed) return std::nullopt;
        day = *parsed;
    }
    // All time has no past period to pick, so even a valid date is refused with it.
    if (kind == "all" || kind.empty()) return date.empty() ? std::optional<std::string>("all") : std::nullopt;
    if (kind == "week") return WeekKey(day);
    if (kind == "day") return DayKey(day);
    return std::nullopt;
}

std::int64_t Periods::NowMicros() {
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace Vornik::Board
