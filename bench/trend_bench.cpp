// One redraw of the trend: every series (12) of a full ring decimated to a window 1000 pixels
// wide, the window spanning the newest 1 k, 10 k, a day at one sample a second, 100 k and 1 M
// samples. Time is per redraw, all 12 series.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "trend/decimate.h"

namespace {

constexpr std::size_t kSeries = 12;
constexpr std::size_t kCapacity = 1'000'000;

// A ring of a million samples a second apart, wrapped once past its end: slow waves with noise,
// a sample without values now and then, as a meter that missed a reply.
const deln::SeriesBuffer& FullRing() {
    static const deln::SeriesBuffer ring = [] {
        deln::SeriesBuffer buffer(kSeries, kCapacity);
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0, 0.05F);
        std::vector<float> values(kSeries);
        for (std::size_t i = 0; i < kCapacity + kCapacity / 2; ++i) {
            const double t = static_cast<double>(i);
            for (std::size_t s = 0; s < kSeries; ++s) {
                values[s] = i % 997 == 0 ? NAN
                                         : static_cast<float>(10 * std::sin(t / (600 + 50 * s))) +
                                               noise(random);
            }
            buffer.Append(t, values);
        }
        return buffer;
    }();
    return ring;
}

void Redraw(benchmark::State& state) {
    const deln::SeriesBuffer& ring = FullRing();
    const auto samples = static_cast<std::size_t>(state.range(0));
    const deln::TrendWindow window{ring.TimeAt(ring.size() - samples), ring.LastTime(), 1000};
    std::vector<std::vector<deln::TrendPoint>> lines(kSeries);
    std::size_t points = 0;
    for (auto _ : state) {
        points = 0;
        const deln::TrendColumns columns(ring, window, 2.5);  // once a redraw, as the view does
        for (std::size_t s = 0; s < kSeries; ++s) {
            columns.Decimate(s, lines[s]);
            benchmark::DoNotOptimize(lines[s].data());
            points += lines[s].size();
        }
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(Redraw)->Arg(1'000)->Arg(10'000)->Arg(86'400)->Arg(100'000)->Arg(1'000'000)->Unit(
    benchmark::kMillisecond);

}  // namespace
