#pragma once

// The wall-clock time of a recorded line: local time with milliseconds and the UTC offset,
// ISO 8601 (2026-12-17T18:02:03.123+03:00), as the journal writes it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace deln {

struct RecordTime {
    std::int64_t unixMillis = 0;  // since 1970-01-01T00:00:00Z
    int utcOffsetMinutes = 0;     // local time minus UTC at that moment

    bool operator==(const RecordTime&) const = default;
};

// `now` with the PC's UTC offset at that moment (0 where the C library knows no local time).
RecordTime LocalRecordTime(std::chrono::system_clock::time_point now);

// "2026-12-17T18:02:03.123+03:00": the local date and time with milliseconds and the offset.
std::string IsoTime(const RecordTime& time);

// The seconds since 1970-01-01T00:00:00Z of "YYYY-MM-DDThh:mm:ss[.fraction](±hh:mm|Z)", or nothing
// for a text not of that form or a date or time that does not exist.
std::optional<double> ParseIsoTime(std::string_view text);

}  // namespace deln
