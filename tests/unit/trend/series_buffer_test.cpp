#include "trend/series_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace deln {
namespace {

// Appends samples at times `times`, each with the values (t, -t).
void Fill(SeriesBuffer& buffer, const std::vector<double>& times) {
    for (const double t : times) {
        const float values[] = {static_cast<float>(t), static_cast<float>(-t)};
        ASSERT_TRUE(buffer.Append(t, values)) << t;
    }
}

// After each sample, the ring holds the newest `capacity` in time order, the oldest gone.
TEST(SeriesBuffer, KeepsTheNewestInTimeOrder) {
    for (const std::size_t capacity : {1U, 3U, 4U}) {
        SeriesBuffer buffer(2, capacity);
        for (int n = 1; n <= 10; ++n) {
            Fill(buffer, {static_cast<double>(n)});
            const std::size_t kept = std::min<std::size_t>(n, capacity);
            ASSERT_EQ(buffer.size(), kept) << capacity << " after " << n;
            for (std::size_t i = 0; i < kept; ++i) {
                const double expected = static_cast<double>(n - kept + 1 + i);
                EXPECT_EQ(buffer.TimeAt(i), expected) << capacity << " after " << n << " #" << i;
                EXPECT_EQ(buffer.ValueAt(0, i), static_cast<float>(expected));
                EXPECT_EQ(buffer.ValueAt(1, i), static_cast<float>(-expected));
            }
            EXPECT_EQ(buffer.LastTime(), n);
        }
    }
}

// A time before the newest is refused and changes nothing; an equal one is taken. NaN values
// are kept as they are.
TEST(SeriesBuffer, RefusesATimeGoingBack) {
    SeriesBuffer buffer(2, 3);
    Fill(buffer, {1, 2, 3});
    const float values[] = {7, 8};
    EXPECT_FALSE(buffer.Append(2.5, values));
    EXPECT_FALSE(buffer.Append(std::nan(""), values));
    ASSERT_EQ(buffer.size(), 3U);
    EXPECT_EQ(buffer.TimeAt(0), 1);
    EXPECT_EQ(buffer.LastTime(), 3);
    EXPECT_EQ(buffer.ValueAt(0, 2), 3);

    const float none[] = {std::nanf(""), 9};
    EXPECT_TRUE(buffer.Append(3, none));
    EXPECT_EQ(buffer.TimeAt(0), 2);
    EXPECT_TRUE(std::isnan(buffer.ValueAt(0, 2)));
    EXPECT_EQ(buffer.ValueAt(1, 2), 9);

    const float tooFew[] = {1};
    EXPECT_THROW(buffer.Append(4, tooFew), std::invalid_argument);
    EXPECT_THROW(SeriesBuffer(2, 0), std::invalid_argument);

    buffer.Clear();
    EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(buffer.Append(0, values));  // earlier than before the clear
    EXPECT_EQ(buffer.TimeAt(0), 0);
}

// The indexes of [t0, t1], in a ring that has wrapped, with repeated times.
TEST(SeriesBuffer, RangeOfATimeSpan) {
    SeriesBuffer buffer(2, 6);
    Fill(buffer, {0, 1, 2, 2, 3, 5, 8, 13});  // keeps 2 2 3 5 8 13
    struct Case {
        double t0, t1;
        IndexRange range;
    };
    const Case cases[] = {
        {-100, 100, {0, 6}},
        {2, 2, {0, 2}},
        {2, 3, {0, 3}},
        {2.5, 8, {2, 5}},
        {4, 4.5, {3, 3}},
        {13, 20, {5, 6}},
        {14, 20, {6, 6}},
        {-5, 1, {0, 0}},
        {8, 3, {0, 0}},
        {5, 5, {3, 4}},
        {-INFINITY, INFINITY, {0, 6}},
    };
    for (const Case& c : cases) {
        const IndexRange range = buffer.RangeOf(c.t0, c.t1);
        if (c.range.empty()) {
            EXPECT_TRUE(range.empty()) << c.t0 << ".." << c.t1;
        } else {
            EXPECT_EQ(range, c.range) << c.t0 << ".." << c.t1;
        }
    }
}

// The runs of a range are its samples in order, wrapped or not.
TEST(SeriesBuffer, RunsFollowTheRing) {
    SeriesBuffer buffer(2, 5);
    Fill(buffer, {1, 2, 3, 4, 5, 6, 7});  // slots hold 6 7 3 4 5
    for (std::size_t first = 0; first <= 5; ++first) {
        for (std::size_t last = first; last <= 5; ++last) {
            std::vector<double> times;
            std::vector<float> values;
            for (const SampleRun& run : buffer.Runs(1, {first, last})) {
                ASSERT_EQ(run.times.size(), run.values.size());
                times.insert(times.end(), run.times.begin(), run.times.end());
                values.insert(values.end(), run.values.begin(), run.values.end());
            }
            ASSERT_EQ(times.size(), last - first);
            for (std::size_t i = first; i < last; ++i) {
                EXPECT_EQ(times[i - first], buffer.TimeAt(i));
                EXPECT_EQ(values[i - first], buffer.ValueAt(1, i));
            }
        }
    }
}

// A day of 12 series at one sample a second stays well under 20 MiB.
TEST(SeriesBuffer, ADayOfTwelveSeries) {
    SeriesBuffer day(12, SeriesBuffer::kDaySamples);
    EXPECT_EQ(day.capacity(), 86400U);
    EXPECT_EQ(day.bytes(), SeriesBuffer::BytesFor(12, SeriesBuffer::kDaySamples));
    EXPECT_EQ(day.bytes(), 86400U * (sizeof(double) + 12 * sizeof(float)));
    EXPECT_LT(day.bytes(), 20U * 1024 * 1024);
}

}  // namespace
}  // namespace deln
