/*
 * Draws two curves for one calibration, the captured reference points and the model's speed at the
 * same sensor temperatures. Cell text comes in and points go out through the AnalysisIo callbacks,
 * while the caller's ModelInputs is filled along the way and keeps those values afterwards. The
 * reference curve is drawn before the composition is judged, so it is up to date even when the
 * model does not run.
 */
#include "calib/analysis.h"

#include <algorithm>
#include <cstddef>

#include "link/numtext.h"
#include "link/registers.h"

namespace deln {

namespace {

float Stored(const CalPoints& points, int index) {
    return points[static_cast<std::size_t>(index)];
}

// A reference count that ran ahead of the store still only reaches its five slots.
int PointsToCompare(const DeviceData& reference) {
    return std::clamp(reference.pointCount, 0, kPointsPerCalibration);
}

}  // namespace

AnalysisResult RunComparativeAnalysis(const AnalysisIo& io, const CalPoints& points,
                                      ModelInputs& inputs, const DeviceData& device,
                                      const DeviceData& reference, std::string_view separator) {
    AnalysisResult result;
    const int count = PointsToCompare(reference);

    // Row 0 is skipped here and in the sum below, so composition[0] keeps whatever the caller had
    // in it.
    for (int row = 1; row < kCompositionRows; ++row) {
        inputs.composition[static_cast<std::size_t>(row)] =
            TextToDecimal(io.compositionCell(row), separator);
    }

    io.clearSeries(series::kDevice);
    for (int i = 0; i < count; ++i) {
        io.addPoint(ChartPoint{series::kDevice, Stored(points, cal_slot::RefOverheat(i)),
                               Stored(points, cal_slot::RefSpeed(i)), kDeviceColour});
    }

    double sum = 0;
    for (int row = 1; row < kCompositionRows; ++row) {
        sum += inputs.composition[static_cast<std::size_t>(row)];
    }
    if (sum > kCompositionLimit) {
        return result;
    }

    inputs.tempCorrection = TextToDecimal(io.parameterCell(param_row::kTempCorrection), separator);
    inputs.tempDrop = TextToDecimal(io.parameterCell(param_row::kTempDrop), separator);
    inputs.thermalResistance =
        TextToDecimal(io.parameterCell(param_row::kThermalResistance), separator);
    inputs.diameterMm = device.pipeDiameter;
    inputs.pressure = device.pressure;
    inputs.speedCoefficient = device.speedCoefficient;

    io.clearSeries(series::kModel);
    // Set before the loop: with a count of 0 the model series has still been cleared, and the
    // caller must know that.
    result.modelDrawn = true;
    for (int j = 0; j < count; ++j) {
        // The gas temperature comes from one slot shared by the points; only the sensor
        // temperature changes with j.
        inputs.gasTemp = Stored(points, cal_slot::kGasTemp);
        inputs.sensorTemp = Stored(points, cal_slot::SensorTemp(j));
        // A sensor at 45 in gas at 20 is plotted at x = 25.
        const double overheat = static_cast<double>(inputs.sensorTemp) - inputs.gasTemp;
        const double speed = ModelSpeed(inputs, &result.mathErrors);
        result.modelSpeeds[static_cast<std::size_t>(j)] = speed;
        io.addPoint(ChartPoint{series::kModel, overheat, speed, kModelColour});
    }
    return result;
}

}  // namespace deln
