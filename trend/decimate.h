#pragma once

// One series of a SeriesBuffer brought down to what a window `width` pixels wide can show,
// without losing a peak.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "trend/series_buffer.h"

namespace deln {

// A point of the line: x in pixels from the window's left edge (t0), y the value. A point whose
// y is NaN is a break: the line stops at the point before it and starts again after it.
struct TrendPoint {
    double x = 0;
    double y = 0;

    bool operator==(const TrendPoint&) const = default;
};

// The time span [t0, t1] laid over `width` columns of pixels: column c holds the times whose x,
// (t - t0) * width / (t1 - t0), lies in [c, c + 1); t1 itself falls in the last column.
struct TrendWindow {
    double t0 = 0;
    double t1 = 0;
    int width = 0;
};

// The polyline of `series` over `window` into `out` (cleared first; reuse it between redraws and
// it stops allocating). For each pixel column, of the samples with a value that fall in it, the
// first, the smallest, the largest and the last, in the order they were taken and each at its
// own x: a spike of one sample shows however many samples share its column, and a line drawn
// through the points joins the columns as the samples do. The sample just before t0 and the
// one just after t1 are included too (x < 0, x > width), so the line runs on to the edges; the
// drawing clips.
//
// The line breaks where the series has no value (a sample with NaN between two with values)
// and where two samples with values lie more than `maxStep` seconds apart (polling stopped).
// An empty column is no break by itself: at one sample a second, a minute across 1000 pixels
// leaves most columns empty, and the line crosses them from one sample to the next.
//
// Costs one pass over the samples in the window; nothing is allocated per sample. Gives
// nothing for a width below 1 or a window with t1 <= t0.
void DecimateSeries(const SeriesBuffer& buffer, std::size_t series, const TrendWindow& window,
                    std::vector<TrendPoint>& out,
                    double maxStep = std::numeric_limits<double>::infinity());

// The pixel columns of one window over a buffer's samples, worked out once for all its series:
// the times are walked once, and each series' values in one tight pass per column. Decimate
// gives what DecimateSeries does. Holds on to `buffer`, which must not change meanwhile.
class TrendColumns {
  public:
    TrendColumns(const SeriesBuffer& buffer, const TrendWindow& window,
                 double maxStep = std::numeric_limits<double>::infinity());
    void Decimate(std::size_t series, std::vector<TrendPoint>& out) const;

  private:
    // Samples side by side in one run of memory, in one column, with no hole in time between.
    struct Cell {
        std::uint32_t run = 0;
        std::size_t begin = 0;  // within the run
        std::size_t end = 0;
        std::size_t order = 0;  // the first one's place among all the window's samples
        std::int64_t column = 0;
        bool holeBefore = false;  // more than the step after the sample before
    };

    const SeriesBuffer* buffer_;
    TrendWindow window_;
    IndexRange range_;
    double scale_ = 0;
    std::vector<Cell> cells_;
};

std::vector<TrendPoint> DecimateSeries(const SeriesBuffer& buffer, std::size_t series,
                                       const TrendWindow& window,
                                       double maxStep = std::numeric_limits<double>::infinity());

}  // namespace deln
