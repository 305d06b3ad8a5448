#include "trend/decimate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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

// A cell's smallest and largest value, and whether a value is missing among them.
struct CellScan {
    float low;
    float high;
    bool missing;
};

// The cell's extremes in one tight pass, inlined into the walk over the cells.
inline CellScan ScanCell(const float* values, std::size_t begin, std::size_t end) {
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    bool missing = false;
    for (std::size_t i = begin; i < end; ++i) {  // written so it vectorises
        const float y = values[i];
        missing |= y != y;
        low = y < low ? y : low;
        high = y > high ? y : high;
    }
    return {low, high, missing};
}

// Where `value`, known to be there, first comes from `from` on.
inline std::size_t FirstOf(const float* values, std::size_t from, float value) {
    while (values[from] != value) {
        ++from;
    }
    return from;
}

}  // namespace

TrendColumns::TrendColumns(const SeriesBuffer& buffer, const TrendWindow& window, double maxStep)
    : buffer_(&buffer), window_(window) {
    if (window.width < 1 || !(window.t0 < window.t1) || buffer.empty() ||
        buffer.seriesCount() == 0) {
        return;
    }
    range_ = buffer.RangeOf(window.t0, window.t1);
    if (range_.first > 0) {
        --range_.first;  // the sample before t0
    }
    if (range_.last < buffer.size()) {
        ++range_.last;  // the sample after t1
    }
    const double t0 = window.t0;
    const double t1 = window.t1;
    scale_ = window.width / (t1 - t0);
    const std::int64_t lastColumn = window.width - 1;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double columnEnd = -kInfinity;  // where the open cell's column ends, in x
    double previousTime = 0;
    std::size_t order = 0;
    const auto runs = buffer.Runs(0, range_);
    for (std::uint32_t r = 0; r < runs.size(); ++r) {
        const double* times = runs[r].times.data();
        const std::size_t n = runs[r].times.size();
        for (std::size_t i = 0; i < n; ++i, ++order) {
            const double t = times[i];
            const bool hole = order > 0 && t - previousTime > maxStep;
            previousTime = t;
            const double x = (t - t0) * scale_;
            // Times only grow, so a sample is in column c (0 <= c < the last) while x < c + 1:
            // most samples need nothing worked out.
            if (!hole && i > 0 && x < columnEnd && t <= t1) {
                cells_.back().end = i + 1;
                continue;
            }
            std::int64_t c;
            if (t < t0) {
                c = -1;
            } else if (t > t1) {
                c = lastColumn + 1;
            } else {
                c = std::min(static_cast<std::int64_t>(x), lastColumn);
            }
            if (!hole && i > 0 && cells_.back().column == c) {
                cells_.back().end = i + 1;
            } else {
                cells_.push_back({r, i, i + 1, order, c, hole});
            }
            columnEnd = c < 0            ? -kInfinity
                        : c < lastColumn ? static_cast<double>(c + 1)
                                         : kInfinity;
        }
    }
}

void TrendColumns::Decimate(std::size_t series, std::vector<TrendPoint>& out) const {
    out.clear();
    if (cells_.empty()) {
        return;
    }
    const auto runs = buffer_->Runs(series, range_);
    Column column;
    bool started = false;  // a sample with a value came
    bool gap = false;      // a sample without one, or a hole in time, came since
    // One sample with a value, taken in order: a break, a new column or one more of the open one.
    const auto take = [&](const Cell& cell, const double* times, std::size_t i, float y) {
        const Kept sample{cell.order + (i - cell.begin), (times[i] - window_.t0) * scale_, y};
        if (started && gap) {
            column.Flush(out);
            out.push_back({sample.x, std::nan("")});
            column.Start(cell.column, sample);
        } else if (column.empty() || cell.column != column.column()) {
            column.Flush(out);
            column.Start(cell.column, sample);
        } else {
            column.Add(sample);
        }
        started = true;
        gap = false;
    };
    for (const Cell& cell : cells_) {
        const double* times = runs[cell.run].times.data();
        const float* values = runs[cell.run].values.data();
        gap = gap || (cell.holeBefore && started);
        // Only a cell with a missing value goes sample by sample.
        const CellScan scan = ScanCell(values, cell.begin, cell.end);
        if (scan.missing) {
            for (std::size_t i = cell.begin; i < cell.end; ++i) {
                if (std::isnan(values[i])) {
                    gap = started;
                } else {
                    take(cell, times, i, values[i]);
                }
            }
            continue;
        }
        take(cell, times, cell.begin, values[cell.begin]);
        const std::size_t last = cell.end - 1;
        const std::size_t lowAt = FirstOf(values, cell.begin, scan.low);
        const std::size_t highAt = FirstOf(values, cell.begin, scan.high);
        if (last != cell.begin) {
            // The extremes first, then the last: the column keeps the first of equal extremes
            // and ends with the cell's last sample.
            for (const std::size_t i : {lowAt, highAt, last}) {
                column.Add(
                    {cell.order + (i - cell.begin), (times[i] - window_.t0) * scale_, values[i]});
            }
        }
    }
    column.Flush(out);
}

void DecimateSeries(const SeriesBuffer& buffer, std::size_t series, const TrendWindow& window,
                    std::vector<TrendPoint>& out, double maxStep) {
    TrendColumns(buffer, window, maxStep).Decimate(series, out);
}

std::vector<TrendPoint> DecimateSeries(const SeriesBuffer& buffer, std::size_t series,
                                       const TrendWindow& window, double maxStep) {
    std::vector<TrendPoint> out;
    DecimateSeries(buffer, series, window, out, maxStep);
    return out;
}

}  // namespace deln
