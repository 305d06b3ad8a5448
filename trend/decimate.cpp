#include "trend/decimate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace deln {

namespace {

// A sample kept for a column: its place in the walk (the order it was taken), x and value.
struct Kept {
    std::size_t order = 0;
    double x = 0;
    float y = 0;
};

// The samples of the column being walked that it will show.
class Column {
  public:
    bool empty() const { return !open_; }

    void Start(std::int64_t column, const Kept& sample) {
        open_ = true;
        column_ = column;
        first_ = min_ = max_ = last_ = sample;
    }

    std::int64_t column() const { return column_; }

    void Add(const Kept& sample) {
        if (sample.y < min_.y) {
            min_ = sample;
        }
        if (sample.y > max_.y) {
            max_ = sample;
        }
        last_ = sample;
    }

    // Its points in the order taken, each once, to `out`; the column is then closed.
    void Flush(std::vector<TrendPoint>& out) {
        if (!open_) {
            return;
        }
        const bool minFirst = min_.order <= max_.order;
        const Kept& a = minFirst ? min_ : max_;
        const Kept& b = minFirst ? max_ : min_;
        std::size_t emitted = first_.order;
        out.push_back({first_.x, first_.y});
        for (const Kept* k : {&a, &b, static_cast<const Kept*>(&last_)}) {
            if (k->order != emitted) {
                out.push_back({k->x, k->y});
                emitted = k->order;
            }
        }
        open_ = false;
    }

  private:
    bool open_ = false;
    std::int64_t column_ = 0;
    Kept first_, min_, max_, last_;
};

}  // namespace

void DecimateSeries(const SeriesBuffer& buffer, std::size_t series, const TrendWindow& window,
                    std::vector<TrendPoint>& out, double maxStep) {
    out.clear();
    if (window.width < 1 || !(window.t0 < window.t1) || buffer.empty()) {
        return;
    }
    IndexRange range = buffer.RangeOf(window.t0, window.t1);
    if (range.first > 0) {
        --range.first;  // the sample before t0
    }
    if (range.last < buffer.size()) {
        ++range.last;  // the sample after t1
    }
    const double t0 = window.t0;
    const double t1 = window.t1;
    const double scale = window.width / (t1 - t0);
    const std::int64_t lastColumn = window.width - 1;

    Column column;
    bool started = false;  // a sample with a value came
    bool gap = false;      // a sample without one came since
    double previousTime = 0;
    std::size_t order = 0;
    for (const SampleRun& run : buffer.Runs(series, range)) {
        const std::size_t n = run.times.size();
        const double* times = run.times.data();
        const float* values = run.values.data();
        for (std::size_t i = 0; i < n; ++i, ++order) {
            const float y = values[i];
            const double t = times[i];
            if (std::isnan(y)) {
                gap = started;
                continue;
            }
            const double x = (t - t0) * scale;
            std::int64_t c;
            if (t < t0) {
                c = -1;
            } else if (t > t1) {
                c = lastColumn + 1;
            } else {
                c = std::min(static_cast<std::int64_t>(x), lastColumn);
            }
            const Kept sample{order, x, y};
            if (started && (gap || t - previousTime > maxStep)) {
                column.Flush(out);
                out.push_back({x, std::nan("")});
                column.Start(c, sample);
            } else if (column.empty() || c != column.column()) {
                column.Flush(out);
                column.Start(c, sample);
            } else {
                column.Add(sample);
            }
            started = true;
            gap = false;
            previousTime = t;
        }
    }
    column.Flush(out);
}

std::vector<TrendPoint> DecimateSeries(const SeriesBuffer& buffer, std::size_t series,
                                       const TrendWindow& window, double maxStep) {
    std::vector<TrendPoint> out;
    DecimateSeries(buffer, series, window, out, maxStep);
    return out;
}

}  // namespace deln
