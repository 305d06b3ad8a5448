#include "sim/sensor_curve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "link/decode.h"
#include "link/registers.h"

namespace deln::sim {

namespace {

// The overheats sampled for the branch: from far above any working point down to where the
// model's overheat guard takes over, 2 % apart.
constexpr double kMaxOverheat = 40;
constexpr double kMinOverheat = 0.05;
constexpr double kSampleStep = 1.02;

// The speeds the fallback curve is fitted at, inside every station plan worth the name.
constexpr double kKingLowSpeed = 1;
constexpr double kKingHighSpeed = 20;

// King's law fitted to the model's worked example for air (5.74 K at 0.856 m/s, 3.13 K at
// 4.124 m/s), for a meter whose parameters leave the model no branch to fit.
constexpr double kDefaultKingA = 0.0527;
constexpr double kDefaultKingB = 0.131;

constexpr int kMaxBisections = 64;

double RelativeMiss(double speed, double target) {
    return std::abs(speed / target - 1);
}

}  // namespace

ModelInputs ModelInputsOf(const DeviceData& meter, float gasTemp) {
    ModelInputs in;
    for (int i = 0; i < kCompositionCount; ++i) {
        const auto row = static_cast<std::size_t>(CompositionRow(i));
        in.composition[row] = i == kRemainderIndex ? CompositionRemainder(meter)
                                                   : meter.composition[static_cast<std::size_t>(i)];
    }
    in.gasTemp = gasTemp;
    in.thermalResistance = meter.thermalResistance;
    in.tempDrop = static_cast<float>(RoundUpHundredths(meter.tempDrop));
    in.tempCorrection = static_cast<float>(RoundUpThousandths(meter.tempCorrection));
    in.diameterMm = meter.pipeDiameter;
    in.pressure = meter.pressure;
    in.speedCoefficient = meter.speedCoefficient;
    return in;
}

SensorCurve::SensorCurve(const ModelInputs& inputs) : inputs_(inputs) {
    inputs_.sensorTemp = 0;
    // From a large overheat down, the speed rises. Where it first falls again the model's
    // overheat guard has taken over: that branch is not the one a working meter is on.
    for (double overheat = kMaxOverheat; overheat >= kMinOverheat; overheat /= kSampleStep) {
        const auto sensorTemp = static_cast<float>(inputs_.gasTemp + overheat);
        const double speed = Speed(sensorTemp);
        const bool usable = std::isfinite(speed) && speed > 0;
        if (branch_.empty()) {
            if (usable) {
                branch_.push_back({sensorTemp, speed});
            }
            continue;
        }
        if (!usable || speed < branch_.back().speed) {
            break;
        }
        branch_.push_back({sensorTemp, speed});
    }

    // Where the model has no solution the sensor follows King's law, fitted to the branch near
    // the ends of the usual speeds, so the two curves roughly meet.
    kingA_ = kDefaultKingA;
    kingB_ = kDefaultKingB;
    const auto nearest = [&](double speed) {
        return std::min_element(branch_.begin(), branch_.end(), [&](const auto& x, const auto& y) {
            return std::abs(std::log(x.speed / speed)) < std::abs(std::log(y.speed / speed));
        });
    };
    if (branch_.size() >= 2) {
        const auto low = nearest(kKingLowSpeed);
        const auto high = nearest(kKingHighSpeed);
        if (low != high) {
            const double y1 = 1 / (static_cast<double>(low->sensorTemp) - inputs_.gasTemp);
            const double y2 = 1 / (static_cast<double>(high->sensorTemp) - inputs_.gasTemp);
            const double x1 = std::sqrt(low->speed);
            const double x2 = std::sqrt(high->speed);
            const double b = (y2 - y1) / (x2 - x1);
            const double a = y1 - b * x1;
            if (a > 0 && b > 0) {
                kingA_ = a;
                kingB_ = b;
            }
        }
    }
}

double SensorCurve::Speed(float sensorTemp) const {
    ModelInputs in = inputs_;
    in.sensorTemp = sensorTemp;
    return ModelSpeed(in);
}

float SensorCurve::King(double speed) const {
    return static_cast<float>(inputs_.gasTemp + 1 / (kingA_ + kingB_ * std::sqrt(speed)));
}

SensorCurve::Reading SensorCurve::At(double speed) const {
    if (!(speed > 0)) {
        speed = 0;  // a line at rest, and anything that is not a speed
    }
    if (branch_.empty()) {
        return {King(speed), false};
    }
    // Outside the branch King's law goes on from its ends; clamped to them, it stays monotone.
    if (speed < branch_.front().speed) {
        return {std::max(King(speed), branch_.front().sensorTemp), false};
    }
    if (speed > branch_.back().speed) {
        return {std::min(King(speed), branch_.back().sensorTemp), false};
    }

    const auto above = std::lower_bound(branch_.begin(), branch_.end(), speed,
                                        [](const Sample& s, double v) { return s.speed < v; });
    Sample fast = *above;  // speed at or above the target: the cooler sensor
    Sample slow = above == branch_.begin() ? *above : *(above - 1);
    for (int i = 0; i < kMaxBisections; ++i) {
        const auto mid = static_cast<float>(
            0.5 * (static_cast<double>(fast.sensorTemp) + static_cast<double>(slow.sensorTemp)));
        if (mid == fast.sensorTemp || mid == slow.sensorTemp) {
            break;  // neighbouring floats: as close as the meter can say it
        }
        const double v = Speed(mid);
        if (!std::isfinite(v)) {
            break;
        }
        (v >= speed ? fast : slow) = Sample{mid, v};
    }
    const Sample& best =
        RelativeMiss(fast.speed, speed) <= RelativeMiss(slow.speed, speed) ? fast : slow;
    if (RelativeMiss(best.speed, speed) <= kTolerance) {
        return {best.sensorTemp, true};
    }
    // The model jumps over this speed where its Reynolds correlation changes range: no sensor
    // temperature gives it. King's law, held inside the jump, keeps the curve monotone.
    return {std::clamp(King(speed), fast.sensorTemp, slow.sensorTemp), false};
}

}  // namespace deln::sim
