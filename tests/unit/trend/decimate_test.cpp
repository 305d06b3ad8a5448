/*
 * Checks that DecimateSeries reduces a series to a few points per pixel column without losing
 * extremes or gaps. Small windows are compared with points worked out by hand, a long noisy series
 * with extremes gathered straight from its samples, and random rings with Plainly, a slow
 * reference that groups samples one by one. A last test compares a wrapped ring with a fresh one.
 * OneSeries builds the buffers, Same compares the results and Text prints them on failure. The
 * random generators have fixed seeds, so a failing case comes back on the next run.
 */
#include "trend/decimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace deln {
namespace {

// Marks a sample without a value. NaN is not equal even to itself, so the code tests for it with
// std::isnan.
const float kNone = std::nanf("");

// One series: sample i at times[i] with values[i].
SeriesBuffer OneSeries(const std::vector<double>& times, const std::vector<float>& values,
                       std::size_t capacity = 0) {
    // A capacity of 0 means room for every sample, and at least 1 when there are none. A smaller
    // capacity makes the ring wrap and keep only the newest samples.
    SeriesBuffer buffer(1, capacity ? capacity : std::max<std::size_t>(times.size(), 1));
    for (std::size_t i = 0; i < times.size(); ++i) {
        buffer.Append(times[i], {&values[i], 1});
    }
    return buffer;
}

// Points compared with a break (NaN y) equal to a break at the same x.
bool Same(const std::vector<TrendPoint>& a, const std::vector<TrendPoint>& b) {
    // With both end iterators given, std::equal also compares the lengths, so a result that is
    // merely a prefix of the other does not pass.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TrendPoint& p, const TrendPoint& q) {
                          // The coordinates must match exactly, so expected values have to come
                          // from the same arithmetic as the decimated ones, down to its order.
                          return p.x == q.x && (p.y == q.y || (std::isnan(p.y) && std::isnan(q.y)));
                      });
}

std::string Text(const std::vector<TrendPoint>& points) {
    std::ostringstream text;
    for (const TrendPoint& p : points) {
        text << '(' << p.x << ", " << p.y << ") ";
    }
    return text.str();
}

const double kBreak = std::nan("");

// Small windows whose points can be told by hand: the order in a column, the breaks, the
// samples beyond the edges.
TEST(Decimate, PointsOfSmallWindows) {
    struct Case {
        const char* what;
        std::vector<double> times;
        std::vector<float> values;
        // Start time, end time and width in columns; x runs from 0 at t0 to the width at t1.
        TrendWindow window;
        // The longest time between two samples that still joins them by a line; infinity turns
        // breaks for holes in time off.
        double maxStep;
        std::vector<TrendPoint> points;
    };
    const double inf = INFINITY;
    // In the first case 4 units of time share 1 column, so x is a quarter of the time: the 5 at
    // time 1 lands at 0.25 and the -3 at time 3 at 0.75. The 1 at time 2 is neither first, last
    // nor extreme and is dropped.
    const Case cases[] = {
        {"one column: first, max, min, last as they came",
         {0, 1, 2, 3, 4},
         {0, 5, 1, -3, 2},
         {0, 4, 1},
         inf,
         {{0, 0}, {0.25, 5}, {0.75, -3}, {1, 2}}},
        {"one column: min before max",
         {0, 1, 2, 3},
         {1, -2, 4, 3},
         {0, 3, 1},
         inf,
         {{0, 1}, {1.0 / 3, -2}, {2.0 / 3, 4}, {1, 3}}},
        {"the first is the max, the last the min: each once",
         {0, 1, 2},
         {9, 5, 1},
         {0, 2, 1},
         inf,
         {{0, 9}, {1, 1}}},
        {"a sample a column: each at its own x",
         {0, 1, 2},
         {3, 1, 2},
         {0, 2, 100},
         inf,
         {{0, 3}, {50, 1}, {100, 2}}},
        {"no value in the middle: a break",
         {0, 1, 2},
         {1, kNone, 2},
         {0, 2, 2},
         inf,
         {{0, 1}, {2, kBreak}, {2, 2}}},
        {"no value inside one column: a break within it",
         {0, 1, 2, 3},
         {1, 4, kNone, 2},
         {0, 3, 1},
         inf,
         {{0, 1}, {1.0 / 3, 4}, {1, kBreak}, {1, 2}}},
        {"no value first or last: no break",
         {0, 1, 2, 3},
         {kNone, 1, 2, kNone},
         {0, 3, 3},
         inf,
         {{1, 1}, {2, 2}}},
        {"nothing but no values", {0, 1}, {kNone, kNone}, {0, 1, 10}, inf, {}},
        {"a hole in time beyond the step: a break",
         {0, 1, 5, 6},
         {1, 2, 3, 4},
         {0, 6, 6},
         1.5,
         {{0, 1}, {1, 2}, {5, kBreak}, {5, 3}, {6, 4}}},
        {"a hole in time inside one column: a break within it",
         {0, 0.1, 0.2, 3, 3.1},
         {1, 5, 2, 4, 3},
         {0, 4, 1},
         1.5,
         {{0, 1}, {0.025, 5}, {0.05, 2}, {0.75, kBreak}, {0.75, 4}, {0.775, 3}}},
        {"a hole and a missing value together: one break",
         {0, 1, 5, 6},
         {1, kNone, 3, 4},
         {0, 6, 6},
         1.5,
         {{0, 1}, {5, kBreak}, {5, 3}, {6, 4}}},
        {"within the step: no break",
         {0, 1, 2.5},
         {1, 2, 3},
         {0, 5, 5},
         1.5,
         {{0, 1}, {1, 2}, {2.5, 3}}},
        {"the samples beyond the edges",
         {0, 1, 2, 3, 4, 5},
         {0, 10, 20, 30, 40, 50},
         {1.5, 3.5, 2},
         inf,
         {{-0.5, 10}, {0.5, 20}, {1.5, 30}, {2.5, 40}}},
        {"a window between two samples", {0, 10}, {1, 2}, {4, 6, 10}, inf, {{-20, 1}, {30, 2}}},
        {"a window after the last sample", {0, 1}, {1, 2}, {5, 6, 10}, inf, {{-40, 2}}},
        {"t1 falls in the last column",
         {0, 1, 2},
         {1, 7, 3},
         {0, 2, 2},
         inf,
         {{0, 1}, {1, 7}, {2, 3}}},
        {"no width", {0, 1}, {1, 2}, {0, 1, 0}, inf, {}},
        {"an empty span", {0, 1}, {1, 2}, {1, 1, 10}, inf, {}},
        {"no samples", {}, {}, {0, 1, 10}, inf, {}},
    };
    std::vector<TrendPoint> out = {{1, 1}};  // cleared first
    for (const Case& c : cases) {
        const SeriesBuffer buffer = OneSeries(c.times, c.values);
        // This overload fills a vector the caller owns, here shared by all cases; the other tests
        // use the one that returns its points.
        DecimateSeries(buffer, 0, c.window, out, c.maxStep);
        EXPECT_TRUE(Same(out, c.points)) << c.what << ": " << Text(out);
    }
}

// Every column keeps the smallest and the largest of its samples, however many share it, and
// a single spike among 100 000 samples shows at any width. The line runs left to right.
TEST(Decimate, KeepsTheExtremesOfEveryColumn) {
    constexpr std::size_t kCount = 100'000;
    std::mt19937 random(29);
    std::uniform_real_distribution<float> noise(-1, 1);
    std::vector<double> times(kCount);
    std::vector<float> values(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        // Times start at 1000 rather than 0, so x comes out right only if the window's start is
        // subtracted.
        times[i] = 1000 + 0.5 * static_cast<double>(i);
        values[i] = noise(random);
    }
    // Both spikes lie far outside the noise of -1 to 1, so they must be the overall extremes at
    // every width.
    values[37'123] = 1000;   // one spike up
    values[61'234] = -1000;  // one down
    for (std::size_t i = 80'000; i < 80'010; ++i) {
        values[i] = kNone;  // the meter did not answer
    }
    const SeriesBuffer buffer = OneSeries(times, values);
    // The width of 0 is a placeholder that the loop replaces.
    const TrendWindow whole{times.front(), times.back(), 0};
    // From everything in one column to more columns than samples, where many columns stay empty.
    for (const int width : {1, 2, 7, 640, 1000, 1920, 4096, 99'999, 100'000, 250'000}) {
        TrendWindow window = whole;
        window.width = width;
        const std::vector<TrendPoint> points = DecimateSeries(buffer, 0, window);
        const double scale = width / (window.t1 - window.t0);
        // The sample at t1 has x equal to the width, one past the last column, and is pulled back
        // into it: at width 640, x 640 counts as column 639.
        const auto columnOf = [&](double x) { return std::min(static_cast<int>(x), width - 1); };
        // Each column's extremes from the samples themselves.
        std::map<int, std::pair<float, float>> extremes;
        for (std::size_t i = 0; i < kCount; ++i) {
            if (std::isnan(values[i])) {
                continue;
            }
            // Inserts the sample as both extremes if the column is new and otherwise leaves the
            // entry alone; either way the iterator points at the entry to widen.
            const auto [it, fresh] = extremes.try_emplace(columnOf((times[i] - window.t0) * scale),
                                                          values[i], values[i]);
            it->second.first = std::min(it->second.first, values[i]);
            it->second.second = std::max(it->second.second, values[i]);
        }
        std::map<int, std::pair<double, double>> shown;
        double maxY = -INFINITY;
        double minY = INFINITY;
        int breaks = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0) {
                // Equal x is allowed, since a break shares its x with the sample after it.
                ASSERT_GE(points[i].x, points[i - 1].x) << width << " #" << i;
            }
            if (std::isnan(points[i].y)) {
                ++breaks;
                continue;
            }
            const auto [it, fresh] =
                shown.try_emplace(columnOf(points[i].x), points[i].y, points[i].y);
            it->second.first = std::min(it->second.first, points[i].y);
            it->second.second = std::max(it->second.second, points[i].y);
            maxY = std::max(maxY, points[i].y);
            minY = std::min(minY, points[i].y);
        }
        EXPECT_EQ(maxY, 1000) << width;
        EXPECT_EQ(minY, -1000) << width;
        // The ten missing samples form one run, so they give one break however many columns they
        // cover.
        EXPECT_EQ(breaks, 1) << width;
        // Has to stop the test on a mismatch, because the lookups below would insert zeros for a
        // column that was not shown.
        ASSERT_EQ(shown.size(), extremes.size()) << width;
        for (const auto& [column, range] : extremes) {
            // Exact comparison works here, as every float converts to double without rounding.
            EXPECT_EQ(shown[column].first, range.first) << width << " column " << column;
            EXPECT_EQ(shown[column].second, range.second) << width << " column " << column;
        }
        // At most the first, the extremes and the last of a column; the column of the break
        // shows twice, and the break itself is a point.
        EXPECT_LE(points.size(), 4 * extremes.size() + 5) << width;
    }
}

// The rule stated plainly, sample by sample: a column's first, lowest, highest and last samples
// (the first of equal ones) in the order taken; a break before a sample with a value that follows
// a missing value or a hole in time beyond the step.
std::vector<TrendPoint> Plainly(const std::vector<double>& times, const std::vector<float>& values,
                                const TrendWindow& w, double maxStep) {
    std::vector<TrendPoint> out;
    // Written as a negation so that a NaN bound is refused too. Equal bounds would divide by zero
    // in the scale below.
    if (w.width < 1 || !(w.t0 < w.t1) || times.empty()) {
        return out;
    }
    // Both searches need times in ascending order. Samples exactly at t0 or t1 count as inside the
    // window.
    auto first = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), w.t0) -
                                          times.begin());
    auto last = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), w.t1) -
                                         times.begin());
    // Takes in one neighbour on each side so the line reaches the edges. For times 0 to 5 and a
    // window from 1.5 to 3.5, the indices 2 and 4 become 1 and 5, which selects the samples at
    // times 1 to 4.
    first -= first > 0 ? 1 : 0;
    last += last < times.size() ? 1 : 0;
    const double scale = w.width / (w.t1 - w.t0);
    const auto x = [&](std::size_t i) { return (times[i] - w.t0) * scale; };
    // The neighbours outside the window get columns of their own, -1 and the width, so they are
    // not merged with samples in the first or last column.
    const auto column = [&](std::size_t i) {
        return times[i] < w.t0   ? -1L
               : times[i] > w.t1 ? static_cast<long>(w.width)
                                 : std::min(static_cast<long>(x(i)), w.width - 1L);
    };
    // Indices of the samples gathered since the last flush, all in one column and without a break
    // between them.
    std::vector<std::size_t> group;
    const auto flush = [&] {
        if (group.empty()) {
            return;
        }
        // Groups hold no missing values, which keeps this a valid ordering; NaN would break it.
        const auto less = [&](std::size_t a, std::size_t b) { return values[a] < values[b]; };
        const auto low = std::min_element(group.begin(), group.end(), less);
        const auto high = std::max_element(group.begin(), group.end(), less);  // the first, too
        // Sorting the indices restores the order in time, and equal neighbours are then removed.
        // For values 9, 5, 1 the picks 0, 2, 0, 2 become 0, 2, so each sample is drawn once.
        std::vector<std::size_t> shown = {group.front(), *low, *high, group.back()};
        std::sort(shown.begin(), shown.end());
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
        for (const std::size_t i : shown) {
            out.push_back({x(i), values[i]});
        }
        group.clear();
    };
    bool started = false;
    bool gap = false;
    double previous = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (std::isnan(values[i])) {
            // Missing values before the first real one leave no gap to show. Those at the end set
            // the flag, but no sample follows to turn it into a break.
            gap = started;
            continue;
        }
        // A step of exactly the maximum still joins: from 1 to 2.5 with a maximum of 1.5 there is
        // no break. A missing value and a hole together still give one break, as they meet in this
        // one condition.
        if (started && (gap || times[i] - previous > maxStep)) {
            // The samples before the gap must go out ahead of the break. The group then starts
            // afresh even within the same column, which is why such a column can show twice.
            flush();
            out.push_back({x(i), kBreak});
        } else if (!group.empty() && column(i) != column(group.back())) {
            flush();
        }
        group.push_back(i);
        started = true;
        gap = false;
        // Only samples with a value move this on, so a hole is measured between drawn samples.
        previous = times[i];
    }
    // No later sample arrives to push out the last group.
    flush();
    return out;
}

// Random rings (holes in time, equal times, runs of missing values, wrapped or not) over random
// windows decimate as the plain rule says.
TEST(Decimate, AgreesWithThePlainRule) {
    std::mt19937 random(31);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 200; ++round) {
        const std::size_t count = 1 + static_cast<std::size_t>(unit(random) * 3000);
        std::vector<double> times;
        std::vector<float> values;
        double t = 100 * unit(random);
        for (std::size_t i = 0; i < count; ++i) {
            const double step = unit(random);
            // About 5% of steps repeat the time, 3% jump by 3 to 23, and the rest advance by 1.
            t += step < 0.05 ? 0 : step < 0.08 ? 3 + 20 * unit(random) : 1;
            times.push_back(t);
            // A missing value is rare after a real one but likely after another missing one, which
            // produces runs.
            const bool missing =
                unit(random) < (values.empty() || !std::isnan(values.back()) ? 0.02 : 0.7);
            // Whole values from 0 to 8 make ties common, so the choice of the first among equal
            // extremes is put to the test.
            values.push_back(missing ? kNone : static_cast<float>(std::round(unit(random) * 8)));
        }
        // Some rings hold only the newest samples, and have wrapped.
        const std::size_t capacity = unit(random) < 0.5 ? count : 1 + count / 2;
        const SeriesBuffer buffer = OneSeries(times, values, capacity);
        // The reference may see only what the ring still holds, which is the newest samples.
        const std::vector<double> held(times.end() - static_cast<long>(buffer.size()), times.end());
        const std::vector<float> heldValues(values.end() - static_cast<long>(buffer.size()),
                                            values.end());
        // Either end may fall up to 5 outside the held samples, so windows partly or wholly beyond
        // the data occur as well.
        const double a = held.front() - 5 + unit(random) * (held.back() - held.front() + 10);
        const double b = held.front() - 5 + unit(random) * (held.back() - held.front() + 10);
        // The product of two random numbers favours small widths, where many samples share a
        // column.
        const TrendWindow window{std::min(a, b), std::max(a, b),
                                 1 + static_cast<int>(unit(random) * unit(random) * 2000)};
        // 2.5 lies between the ordinary step of 1 and the smallest jump of 3, so only the jumps
        // count as holes.
        const double maxStep = unit(random) < 0.3 ? INFINITY : 2.5;
        const auto fast = DecimateSeries(buffer, 0, window, maxStep);
        const auto plain = Plainly(held, heldValues, window, maxStep);
        ASSERT_TRUE(Same(fast, plain))
            << "round " << round << "\n fast:  " << Text(fast) << "\n plain: " << Text(plain);
    }
}

// A ring that has wrapped draws as the same samples held fresh.
TEST(Decimate, AWrappedRingDrawsItsSamples) {
    std::vector<double> times;
    std::vector<float> values;
    for (int i = 0; i < 2500; ++i) {
        times.push_back(i);
        // 7919 and 1000 share no factor, so any 1000 samples in a row have distinct values and
        // every extreme is unique.
        values.push_back(static_cast<float>((i * 7919) % 1000));
    }
    // Keeps times 1500 to 2499 of the 2500 appended.
    const SeriesBuffer wrapped = OneSeries(times, values, 1000);
    const SeriesBuffer fresh = OneSeries(std::vector<double>(times.end() - 1000, times.end()),
                                         std::vector<float>(values.end() - 1000, values.end()));
    // The windows cover exactly the held span, a part inside it, and a range reaching past both
    // ends.
    for (const TrendWindow window :
         {TrendWindow{1500, 2499, 100}, TrendWindow{1700, 2100, 37}, TrendWindow{0, 3000, 5}}) {
        const auto a = DecimateSeries(wrapped, 0, window);
        // Two empty results would compare as equal and prove nothing.
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(Same(a, DecimateSeries(fresh, 0, window))) << window.t0 << ".." << window.t1;
    }
}

}  // namespace
}  // namespace deln
