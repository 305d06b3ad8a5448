// The comparative analysis fed any grid texts, captured points and device values. It either
// stops at a cell that does not convert or draws: the comparison points on the device series
// and, when the composition passes its check, one model point per compared point on the model
// series, whatever the model makes of the inputs.
//
// Input: line 0 the separator, lines 1..20 the composition cells, lines 21..23 the parameter
// cells of rows 1..3; then binary, little-endian: the 34 stored calibration values (floats),
// the device's pipe diameter (u16), pressure and speed coefficient (floats), and the reference
// and device point counts (i32).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "calib/analysis.h"
#include "fuzz_input.h"
#include "link/errors.h"

namespace {

using fuzz::Check;

constexpr std::size_t kCompositionLines = 20;
constexpr std::size_t kParameterLines = 3;

bool SameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Lines lines = fuzz::SplitLines(data, size, 1 + kCompositionLines + kParameterLines);
    const std::string& separator = lines.text[0];
    fuzz::Reader in(lines.rest);
    deln::CalPoints points{};
    for (float& p : points) {
        p = in.Float();
    }
    deln::DeviceData device;
    deln::DeviceData reference;
    device.pipeDiameter = in.U16();
    device.pressure = in.Float();
    device.speedCoefficient = in.Float();
    reference.pointCount = in.I32();
    device.pointCount = in.I32();

    std::vector<int> cleared;
    std::vector<deln::ChartPoint> added;
    deln::AnalysisIo io;
    io.compositionCell = [&](int row) {
        Check(row >= 1 && row <= 20, "composition row " + std::to_string(row));
        return lines.text[static_cast<std::size_t>(row)];
    };
    io.parameterCell = [&](int row) {
        Check(row >= 1 && row <= 3, "parameter row " + std::to_string(row));
        return lines.text[kCompositionLines + static_cast<std::size_t>(row)];
    };
    io.clearSeries = [&](int series) { cleared.push_back(series); };
    io.addPoint = [&](const deln::ChartPoint& p) { added.push_back(p); };

    deln::ModelInputs inputs;
    deln::AnalysisResult result;
    try {
        result = deln::RunComparativeAnalysis(io, points, inputs, device, reference, separator);
    } catch (const deln::ConversionError&) {
        return 0;  // a cell that holds no number ends it; what came before stays
    }

    const int count = std::clamp(reference.pointCount, 0, deln::kPointsPerCalibration);
    const std::vector<int> expectedCleared =
        result.modelDrawn ? std::vector<int>{deln::series::kDevice, deln::series::kModel}
                          : std::vector<int>{deln::series::kDevice};
    Check(cleared == expectedCleared, "series cleared out of order");
    Check(added.size() == static_cast<std::size_t>(result.modelDrawn ? 2 * count : count),
          "point count");

    double sum = 0;
    for (int row = 1; row < deln::kCompositionRows; ++row) {
        sum += inputs.composition[static_cast<std::size_t>(row)];
    }
    Check(result.modelDrawn == !(sum > deln::kCompositionLimit),
          "the composition check let through or stopped the wrong sum");

    for (int i = 0; i < count; ++i) {
        const deln::ChartPoint& p = added[static_cast<std::size_t>(i)];
        const auto k = static_cast<std::size_t>(i);
        Check(p.series == deln::series::kDevice && p.colour == deln::kDeviceColour,
              "comparison point on the wrong series");
        Check(SameDouble(p.x, points[5 + k]) && SameDouble(p.y, points[k]),
              "comparison point is not the captured one");
    }
    if (!result.modelDrawn) {
        return 0;
    }
    for (int j = 0; j < deln::kPointsPerCalibration; ++j) {
        const auto& speed = result.modelSpeeds[static_cast<std::size_t>(j)];
        Check(speed.has_value() == (j < count), "model speeds for the points compared");
        if (j >= count) {
            continue;
        }
        const deln::ChartPoint& p = added[static_cast<std::size_t>(count + j)];
        const double overheat =
            static_cast<double>(points[17 + static_cast<std::size_t>(j)]) - points[10];
        Check(p.series == deln::series::kModel && p.colour == deln::kModelColour,
              "model point on the wrong series");
        Check(SameDouble(p.x, overheat) && SameDouble(p.y, *speed),
              "model point is not the model's speed at the overheat");
    }
    Check(inputs.diameterMm == device.pipeDiameter &&
              SameDouble(inputs.pressure, device.pressure) &&
              SameDouble(inputs.speedCoefficient, device.speedCoefficient),
          "the model did not get the device's values");
    return 0;
}
