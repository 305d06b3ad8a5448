#pragma once

// Test helper: the broken-down local times of the worked clock examples.

#include <ctime>

namespace deln::test {

inline std::tm LocalTime(int year, int month, int day, int hour, int minute, int second,
                         int weekday, int yearDay) {
    std::tm t{};
    t.tm_sec = second;
    t.tm_min = minute;
    t.tm_hour = hour;
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_wday = weekday;
    t.tm_yday = yearDay;
    return t;
}

// Friday 5 March 2004, 14:07:09.
inline std::tm March2004() {
    return LocalTime(2004, 3, 5, 14, 7, 9, 5, 64);
}

// Tuesday 31 December 2024, 23:59:58.
inline std::tm December2024() {
    return LocalTime(2024, 12, 31, 23, 59, 58, 2, 365);
}

}  // namespace deln::test
