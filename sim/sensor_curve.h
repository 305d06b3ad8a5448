#pragma once

// The sensor temperature a meter shows at a flow speed: the program's gas model turned round.
// ModelSpeed gives the speed for a sensor temperature; this finds the sensor temperature for a
// speed, so the comparative analysis of a meter whose parameters are right draws its model curve
// through the line's speeds.

#include <vector>

#include "calib/model.h"
#include "link/device_data.h"

namespace deln::sim {

// The model's inputs as the program builds them from what it read of this meter: the composition
// as the grid shows it (the remainder row computed from the others), the sensor constants as
// their cells show them (rounded up to hundredths and thousandths), and the pipe diameter,
// pressure and speed coefficient of the record. The sensor temperature is left at 0.
ModelInputs ModelInputsOf(const DeviceData& meter, float gasTemp);

class SensorCurve {
  public:
    // Where the model has no solution within this share of the speed, the fallback curve is used.
    static constexpr double kTolerance = 1e-4;

    // `inputs` with the gas temperature set; their sensor temperature is not used.
    explicit SensorCurve(const ModelInputs& inputs);

    struct Reading {
        float sensorTemp = 0;    // deg C
        bool fromModel = false;  // false: the fallback curve gave it
    };

    // The sensor temperature at `speed` (m/s). Falls, or stays, as the speed rises.
    Reading At(double speed) const;

    const ModelInputs& Inputs() const { return inputs_; }

  private:
    struct Sample {
        float sensorTemp;
        double speed;
    };

    double Speed(float sensorTemp) const;
    float King(double speed) const;

    ModelInputs inputs_;
    // The model's branch the meter works on, sampled from a large overheat down: speed rising.
    std::vector<Sample> branch_;
    // King's law, 1 / overheat = a + b·sqrt(speed), fitted to the branch.
    double kingA_ = 0;
    double kingB_ = 0;
};

}  // namespace deln::sim
