#include "trend/record_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace deln {
namespace {

// A moment and its offset as the recording writes them, and read back to the same instant.
TEST(RecordTime, WrittenAndReadBack) {
    struct Case {
        RecordTime time;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0}, "1970-01-01T00:00:00.000+00:00"},
        {{-1, 0}, "1969-12-31T23:59:59.999+00:00"},
        {{1797519723123, 180}, "2026-12-17T18:02:03.123+03:00"},
        {{1709168399999, 0}, "2024-02-29T00:59:59.999+00:00"},
        {{1798756200000, 180}, "2027-01-01T01:30:00.000+03:00"},  // the new year, locally
        {{1798756200000, -330}, "2026-12-31T17:00:00.000-05:30"},
        {{253402300799999, 0}, "9999-12-31T23:59:59.999+00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsoTime(c.time), c.text);
        EXPECT_EQ(ParseIsoTime(c.text), static_cast<double>(c.time.unixMillis) / 1000) << c.text;
    }
}

TEST(RecordTime, ReadsOtherFormsOfTheSameShape) {
    struct Case {
        const char* text;
        double seconds;
    };
    const Case cases[] = {
        {"2026-12-17T15:02:03Z", 1797519723},
        {"2026-12-17T15:02:03.5Z", 1797519723.5},
        {"2026-12-17T18:02:03+03:00", 1797519723},
        {"2026-12-17T15:02:03.123456+00:00", 1797519723.123456},
    };
    for (const Case& c : cases) {
        const std::optional<double> seconds = ParseIsoTime(c.text);
        ASSERT_TRUE(seconds) << c.text;
        EXPECT_NEAR(*seconds, c.seconds, 1e-6) << c.text;
    }
}

TEST(RecordTime, RefusesWhatIsNoTime) {
    for (const char* text : {
             "",
             "2026-12-17",
             "2026-12-17 18:02:03.123+03:00",   // a blank for the T
             "2026-12-17T18:02:03.123",         // no offset
             "2026-12-17T18:02:03.123+3:00",    // a short offset
             "2026-12-17T18:02:03.+03:00",      // a point without digits
             "2026-12-17T18:02:03.123+03:00x",  // something after it
             "2026-02-29T00:00:00.000+00:00",   // not a leap year
             "2026-04-31T00:00:00.000+00:00",
             "2026-13-01T00:00:00.000+00:00",
             "2026-00-01T00:00:00.000+00:00",
             "2026-12-17T24:00:00.000+00:00",
             "2026-12-17T18:60:00.000+00:00",
             "2026-12-17T18:02:60.000+00:00",
             "2026-12-17T18:02:03.123+03:60",
             "20261217T180203Z",
             "12.5",
         }) {
        EXPECT_EQ(ParseIsoTime(text), std::nullopt) << text;
    }
}

#ifndef _WIN32
// The offset is the PC's at that moment: summer and winter of a zone with daylight saving, and
// a zone half an hour off. POSIX zone rules need no time zone files.
TEST(RecordTime, TheLocalOffsetOfTheMoment) {
    const char* before = std::getenv("TZ");
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        const char* zone;
        std::int64_t unixMillis;
        const char* text;
    };
    const Case cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 1782907200250, "2026-07-01T08:00:00.250-04:00"},
        {"EST5EDT,M3.2.0,M11.1.0", 1768478400000, "2026-01-15T07:00:00.000-05:00"},
        {"<+0530>-5:30", 1797519723123, "2026-12-17T20:32:03.123+05:30"},
        {"UTC0", 1797519723123, "2026-12-17T15:02:03.123+00:00"},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        const std::chrono::system_clock::time_point moment{std::chrono::milliseconds(c.unixMillis)};
        const RecordTime time = LocalRecordTime(moment);
        EXPECT_EQ(time.unixMillis, c.unixMillis) << c.zone;
        EXPECT_EQ(IsoTime(time), c.text) << c.zone;
    }
    if (saved) {
        setenv("TZ", saved->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
#endif

}  // namespace
}  // namespace deln
