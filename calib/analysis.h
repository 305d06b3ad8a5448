#pragma once

// The comparative analysis: the captured reference points and the model's speeds for the
// captured sensor temperatures, drawn on the chart. It runs step by step through callbacks into
// the window, so whatever was done before a failing cell stays done.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "calib/model.h"
#include "calib/points.h"
#include "link/device_data.h"

namespace deln {

// What the analysis needs from the window.
struct AnalysisIo {
    std::function<std::string(int row)> compositionCell;  // column 1 of the composition grid
    std::function<std::string(int row)> parameterCell;    // column 1 of the parameter grid
    std::function<void(int series)> clearSeries;          // 1..4
    std::function<void(const ChartPoint&)> addPoint;      // a non-finite y is left out as a gap
};

struct AnalysisResult {
    // False when the composition check stopped the analysis before the model ran: the model
    // series was neither cleared nor redrawn.
    bool modelDrawn = false;
    // The model speed of each point the analysis computed, possibly non-finite; empty for the
    // points it did not reach.
    std::array<std::optional<double>, kPointsPerCalibration> modelSpeeds{};
    // Every math error of the model runs, to be shown once.
    MathErrors mathErrors;
};

// Largest composition sum that passes: shares are floats, so 33,33 + 33,33 + 33,34 adds up to a
// little over 100.
inline constexpr double kCompositionSum = 100;  // percent by volume
inline constexpr double kCompositionLimit = kCompositionSum + 0.001;

// Runs the analysis on the captured points:
//  1. composition cells rows 1..20 into `inputs.composition`, each stored as it converts;
//  2. the comparison points (reference overheat, reference speed) redrawn on Series2;
//  3. a composition summing to more than kCompositionLimit ends the analysis here, silently;
//  4. parameter cells rows 3, 2, 1 into the correction, drop and thermal resistance;
//  5. Series3 redrawn with the model speed against the overheat for each point.
// Only the first min(RefPointCount, 5) points are used. Diameter, pressure and speed
// coefficient come from the device record. A cell that does not convert throws
// ConversionError out of this function, after the steps before it.
AnalysisResult RunComparativeAnalysis(const AnalysisIo& io, const CalPoints& points,
                                      ModelInputs& inputs, const DeviceData& device,
                                      const DeviceData& reference, std::string_view separator);

}  // namespace deln
