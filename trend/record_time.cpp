/*
 * Turns a moment into local ISO 8601 text and reads such text back as seconds since 1970. Calendar
 * dates go through day numbers in both directions, so offsets and times of day are plain integer
 * sums on one scale. LocalRecordTime finds the UTC offset that IsoTime later adds before splitting
 * the fields. ParseIsoTime hands one position through the wall time, fraction and offset parsers
 * in that order, each moving it past what it read, and takes the offset off again.
 */
#include "trend/record_time.h"

#include <cstdio>
#include <ctime>

#include "link/local_time.h"

namespace deln {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (month 1-12).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // The year is counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days from 1 March: the month term is 0 for March, 31 for April and 61 for May, with no
    // table.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, 146097 days; 719468 is the days from 0000-03-01 to 1970-01-01.
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

// Undoes DaysFromCivil with the same March-based year and 400-year eras.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The leap days are taken out before dividing by 365: the era's last day, 146096, becomes
    // 145999 and gives year 399, not 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Rounds down where `/` rounds toward zero: -1 by 1000 gives -1, so what is left over stays at 0
// or more for times before 1970.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool IsLeap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, as it indexes the table; ParseWallSeconds checks it first.
int DaysInMonth(std::int64_t y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `digits` decimal digits at `pos`, moving it on.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t digits) {
    if (pos + digits > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // Moved only on success: a refused field leaves `pos` where it was.
    pos += digits;
    return value;
}

// Moves `pos` only on a match, so a caller can try one character after another.
bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

RecordTime LocalRecordTime(std::chrono::system_clock::time_point now) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const std::int64_t millis = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::int64_t seconds = FloorDiv(millis, 1000);
    RecordTime time{millis, 0};
    if (const auto local = LocalTime(static_cast<std::time_t>(seconds))) {
        // The local fields read as if they were UTC, less the moment itself: the offset.
        const std::int64_t asUtc =
            DaysFromCivil(local->tm_year + 1900LL, local->tm_mon + 1, local->tm_mday) * 86400 +
            local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
        // Adding 30 rounds to the nearest minute: 9017 seconds ahead gives 150 minutes, and
        // FloorDiv keeps that right for offsets west of UTC.
        time.utcOffsetMinutes = static_cast<int>(FloorDiv(asUtc - seconds + 30, 60));
    }
    return time;
}

std::string IsoTime(const RecordTime& time) {
    const std::int64_t localMillis = time.unixMillis + time.utcOffsetMinutes * 60000LL;
    const std::int64_t days = FloorDiv(localMillis, 86400000);
    // From 0 to 86399999 even before 1970, as the days were rounded down.
    const std::int64_t inDay = localMillis - days * 86400000;
    const Civil date = CivilFromDays(days);
    // The sign is printed apart from the digits, so -30 minutes reads -00:30, where the hours
    // alone would lose it.
    const int offset = time.utcOffsetMinutes < 0 ? -time.utcOffsetMinutes : time.utcOffsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<int>(inDay / 3600000), static_cast<int>(inDay / 60000 % 60),
                  static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000),
                  time.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

namespace {

// "YYYY-MM-DDThh:mm:ss" at `pos`, as the seconds since 1970 that its wall clock reads.
std::optional<std::int64_t> ParseWallSeconds(std::string_view text, std::size_t& pos) {
    const auto year = Digits(text, pos, 4);
    if (!year || !Expect(text, pos, '-')) {
        return std::nullopt;
    }
    const auto month = Digits(text, pos, 2);
    if (!month || *month < 1 || *month > 12 || !Expect(text, pos, '-')) {
        return std::nullopt;
    }
    const auto day = Digits(text, pos, 2);
    if (!day || *day < 1 || *day > DaysInMonth(*year, *month) || !Expect(text, pos, 'T')) {
        return std::nullopt;
    }
    const auto hour = Digits(text, pos, 2);
    if (!hour || *hour > 23 || !Expect(text, pos, ':')) {
        return std::nullopt;
    }
    const auto minute = Digits(text, pos, 2);
    if (!minute || *minute > 59 || !Expect(text, pos, ':')) {
        return std::nullopt;
    }
    const auto second = Digits(text, pos, 2);
    // A leap second, 60, is refused.
    if (!second || *second > 59) {
        return std::nullopt;
    }
    return DaysFromCivil(*year, *month, *day) * 86400 + *hour * 3600LL + *minute * 60LL + *second;
}

// A fraction of a second as its digits read as a whole number over 10 to their count.
struct Fraction {
    std::int64_t digits = 0;
    std::int64_t unit = 1;
};

// ".digits" at `pos`, at most nine of them read; no fraction at all is one of 0.
std::optional<Fraction> ParseFraction(std::string_view text, std::size_t& pos) {
    Fraction fraction;
    if (Expect(text, pos, '.')) {
        const std::size_t start = pos;
        // A tenth digit is left unread, and ParseUtcOffset then refuses the text for it.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 9) {
            fraction.digits = fraction.digits * 10 + (text[pos] - '0');
            fraction.unit *= 10;
            ++pos;
        }
        if (pos == start) {
            return std::nullopt;
        }
    }
    return fraction;
}

// "Z" or "+hh:mm" / "-hh:mm" at `pos`, as seconds ahead of UTC.
std::optional<std::int64_t> ParseUtcOffset(std::string_view text, std::size_t& pos) {
    if (Expect(text, pos, 'Z')) {
        return 0;
    }
    // Noted first, since Expect moves past the sign.
    const bool negative = pos < text.size() && text[pos] == '-';
    if (!Expect(text, pos, '+') && !Expect(text, pos, '-')) {
        return std::nullopt;
    }
    const auto offsetHours = Digits(text, pos, 2);
    if (!offsetHours || *offsetHours > 23 || !Expect(text, pos, ':')) {
        return std::nullopt;
    }
    const auto offsetMinutes = Digits(text, pos, 2);
    if (!offsetMinutes || *offsetMinutes > 59) {
        return std::nullopt;
    }
    return (*offsetHours * 3600LL + *offsetMinutes * 60LL) * (negative ? -1 : 1);
}

}  // namespace

std::optional<double> ParseIsoTime(std::string_view text) {
    std::size_t pos = 0;
    const auto local = ParseWallSeconds(text, pos);
    if (!local) {
        return std::nullopt;
    }
    const auto fraction = ParseFraction(text, pos);
    if (!fraction) {
        return std::nullopt;
    }
    const auto offsetSeconds = ParseUtcOffset(text, pos);
    // Text left over after the offset refuses the whole.
    if (!offsetSeconds || pos != text.size()) {
        return std::nullopt;
    }
    // One rounding for milliseconds: 18:02:03.123 gives the double nearest to ...23.123.
    return static_cast<double>((*local - *offsetSeconds) * fraction->unit + fraction->digits) /
           static_cast<double>(fraction->unit);
}

}  // namespace deln
