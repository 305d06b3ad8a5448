/*
 * Checks SensorCurve, which turns the meter's speed model round: given a speed on the line, it
 * finds the sensor temperature from which ModelSpeed would compute that speed. The first tests go
 * there and back, then look at the speeds where the model has no solution and a substitute curve
 * takes over. The last test joins the whole chain: two meters on a stand are read register by
 * register, their points are accepted into a calibration, and the analysis has to arrive at the
 * speeds of the stations again.
 */
#include "sim/sensor_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calib/analysis.h"
#include "calib/points.h"
#include "link/registers.h"
#include "sim/stand.h"
#include "tests/unit/sim/sim_helpers.h"

namespace deln::sim {
namespace {

using test::ReadRequest;
using test::Receiver;

// Takes the inputs by value, so the sensor temperature is set in a copy and the caller's inputs
// stay as they were.
double ModelAt(ModelInputs in, float sensorTemp) {
    in.sensorTemp = sensorTemp;
    return ModelSpeed(in);
}

// ---- the model turned round -----------------------------------------------------------------

struct InversionCase {
    const char* meter;
    double speed;
};

// The conversion to std::string makes this a comparison of text; two `const char*` would be
// compared by address. Any name other than "reference" gives the device's bank.
RegisterBank BankOf(const char* meter) {
    return std::string(meter) == "reference" ? ReferenceBank() : DeviceBank();
}

class SensorCurveInversion : public ::testing::TestWithParam<InversionCase> {};

TEST_P(SensorCurveInversion, TheModelAtTheSensorTemperatureGivesTheSpeedBack) {
    const ModelInputs inputs = ModelInputsOf(BankOf(GetParam().meter), kLineGasTemperature);
    const SensorCurve curve(inputs);
    const double speed = GetParam().speed;
    const auto reading = curve.At(speed);
    // Without this check a substitute value could pass for a solution of the model.
    EXPECT_TRUE(reading.fromModel);
    // The tolerance is relative, 0.1 % of the speed: 0.0001 m/s at 0.1 m/s, but 0.1 m/s at 100
    // m/s.
    EXPECT_NEAR(ModelAt(inputs, reading.sensorTemp), speed, 1e-3 * speed);
    EXPECT_GT(reading.sensorTemp, kLineGasTemperature);
}

// The default stations and speeds between and around them (not inside a jump of the model).
INSTANTIATE_TEST_SUITE_P(
    Sim, SensorCurveInversion,
    ::testing::Values(InversionCase{"device", 0.1}, InversionCase{"device", 0.5},
                      InversionCase{"device", 1}, InversionCase{"device", 2},
                      InversionCase{"device", 3.3}, InversionCase{"device", 5},
                      InversionCase{"device", 7.5}, InversionCase{"device", 12},
                      InversionCase{"device", 18}, InversionCase{"device", 24},
                      InversionCase{"device", 40}, InversionCase{"device", 100},
                      InversionCase{"reference", 0.5}, InversionCase{"reference", 2},
                      InversionCase{"reference", 5}, InversionCase{"reference", 12},
                      InversionCase{"reference", 24}, InversionCase{"reference", 60}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in these names, hence the replaced
        // dot: speed 3.3 prints as "3.300000" and ends up as "device_3_300000". The names must
        // also differ from each other, or the suite is rejected.
        std::string name = std::string(info.param.meter) + "_" + std::to_string(info.param.speed);
        for (char& c : name) {
            c = c == '.' ? '_' : c;
        }
        return name;
    });

// A faster flow cools the sensor more, so its temperature may not rise from one step of 0.01 m/s
// to the next. Equal neighbours are allowed. Starting from infinity lets the first speed pass
// without a special case.
TEST(SensorCurve, MonotoneOverTheWholeRangeFallbackIncluded) {
    for (const char* meter : {"device", "reference"}) {
        const SensorCurve curve(ModelInputsOf(BankOf(meter), kLineGasTemperature));
        float previous = INFINITY;
        int fallbacks = 0;
        for (double v = 0; v <= kMaxLineSpeed; v += 0.01) {
            const auto reading = curve.At(v);
            ASSERT_TRUE(std::isfinite(reading.sensorTemp)) << meter << " " << v;
            ASSERT_LE(reading.sensorTemp, previous) << meter << " " << v;
            previous = reading.sensorTemp;
            fallbacks += reading.fromModel ? 0 : 1;
        }
        // At rest, and in the jump where the Reynolds correlation changes range.
        EXPECT_GT(fallbacks, 0) << meter;
        // With steps of 0.01 m/s, fewer than 200 substitutes means that less than 2 m/s of the
        // whole range is left to the fallback.
        EXPECT_LT(fallbacks, 200) << meter;
    }
}

TEST(SensorCurve, WhereTheModelHasNoSolutionKingsLawStandsIn) {
    const ModelInputs inputs = ModelInputsOf(DeviceBank(), kLineGasTemperature);
    const SensorCurve curve(inputs);
    const auto rest = curve.At(0);
    EXPECT_FALSE(rest.fromModel);
    EXPECT_GT(rest.sensorTemp, curve.At(0.1).sensorTemp);
    EXPECT_LT(rest.sensorTemp, kLineGasTemperature + 40);

    // The model jumps over this speed where its first Reynolds range ends.
    const float lower = curve.At(1.30).sensorTemp;
    const auto inside = curve.At(1.36);
    const float upper = curve.At(1.42).sensorTemp;
    EXPECT_FALSE(inside.fromModel);
    // `lower` and `upper` name the speeds, not the temperatures: the lower speed has the hotter
    // sensor, so the value inside the jump has to lie below `lower` and above `upper`.
    EXPECT_LE(inside.sensorTemp, lower);
    EXPECT_GE(inside.sensorTemp, upper);

    // Speeds that make no sense are treated as a line at rest.
    for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(curve.At(bad).sensorTemp, rest.sensorTemp) << bad;
    }
}

// All of this meter's readings come from the fallback. It still has to fall strictly and stay
// above the gas temperature.
TEST(SensorCurve, AMeterTheModelCannotDescribeStillGetsAFallingCurve) {
    RegisterBank bank = DeviceBank();
    bank.pipeDiameter = 100;  // below 108 mm the model's profile has no value
    const SensorCurve curve(ModelInputsOf(bank, kLineGasTemperature));
    float previous = INFINITY;
    for (double v : {0.0, 0.5, 2.0, 5.0, 12.0, 24.0, 100.0}) {
        const auto reading = curve.At(v);
        EXPECT_FALSE(reading.fromModel);
        EXPECT_LT(reading.sensorTemp, previous) << v;
        EXPECT_GT(reading.sensorTemp, kLineGasTemperature) << v;
        previous = reading.sensorTemp;
    }
}

// The inputs pass through the texts the program shows, so they carry its rounding: upwards to two
// decimals for the temperature drop, to three for the correction. The extra 0.25 of n-butane lifts
// the listed rows past 100 %, and the remainder goes to -0.25 instead of stopping at 0.
TEST(SensorCurve, InputsAreWhatTheProgramReadsOfTheMeter) {
    RegisterBank bank = DeviceBank();
    bank.tempDrop = 0.071f;         // shown rounded up: 0,08
    bank.tempCorrection = 0.0123f;  // 0,013
    bank.composition[9] = 0.25f;    // n-butane, row 9
    const ModelInputs in = ModelInputsOf(bank, 20.5f);
    EXPECT_EQ(in.tempDrop, 0.08f);
    EXPECT_EQ(in.tempCorrection, 0.013f);
    EXPECT_EQ(in.thermalResistance, bank.thermalResistance);
    EXPECT_EQ(in.composition[1], 97.5f);
    EXPECT_EQ(in.composition[8], 1.0f);
    EXPECT_EQ(in.composition[9], 0.25f);
    EXPECT_EQ(in.composition[20], -0.25f) << "the remainder row as the program computes it";
    EXPECT_EQ(in.gasTemp, 20.5f);
    EXPECT_EQ(in.diameterMm, 200);
    EXPECT_EQ(in.pressure, bank.pressure);
    EXPECT_EQ(in.speedCoefficient, bank.speedCoefficient);
}

// ---- a calibration on the stand, analysed as the program does -------------------------------

// What the program keeps of one meter: the record and the grid cells its replies filled.
struct ProgramSide {
    Receiver rx;
    std::map<int, std::string> composition;
    std::map<int, std::string> parameters;

    // Remembers how many results there were before the request, so that just the new ones are
    // turned into cells. A later text for the same row replaces the earlier one.
    void Read(Meter& meter, std::uint8_t reg) {
        const std::size_t before = rx.results.size();
        rx.TakeAll(meter.Receive(ReadRequest(reg)));
        for (std::size_t i = before; i < rx.results.size(); ++i) {
            for (const ShowText& s : rx.results[i].show) {
                if (s.target == Target::CompositionCell) {
                    composition[s.row] = s.text;
                } else if (s.target == Target::ParameterCell) {
                    parameters[s.row] = s.text;
                }
            }
        }
    }

    // The newest result has to carry a last point: both `back()` and the dereference rely on the
    // meter having answered.
    LastPoint Point(Meter& meter) {
        rx.TakeAll(meter.Receive(ReadRequest(reg::kLastPoint)));
        return *rx.results.back().lastPoint;
    }
};

// The sensors follow the stand as it moves, so the stand is declared before the meters and
// outlives them.
TEST(StandCalibration, TheProgramsModelDrawsThroughTheLinesSpeeds) {
    StandOptions stepped;
    stepped.ramp = 0;  // each point at its station as soon as the stand is there
    Stand stand(stepped);
    Meter device(DeviceBank(), kDefaultStartClock,
                 std::make_shared<StandSensor>(stand, StandRole::Device, 0));
    Meter reference(ReferenceBank(), kDefaultStartClock,
                    std::make_shared<StandSensor>(stand, StandRole::Reference, 1));
    ProgramSide dev;
    ProgramSide ref;
    // The analysis takes composition and parameters from the cells, so both meters are read in
    // full before any point is captured.
    for (std::uint8_t reg : kReadAllList) {
        dev.Read(device, reg);
        ref.Read(reference, reg);
    }

    CalPoints points{};
    // One round captures a point from both meters at the same station and second, then moves the
    // stand on. The k-th point therefore belongs to the k-th station.
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        MarkCapturePending(dev.rx.record, ref.rx.record);
        AcceptDevicePoint(points, dev.rx.record, dev.Point(device), ",");
        AcceptReferencePoint(points, ref.rx.record, dev.rx.record, ref.Point(reference), ",");
        stand.Command("next");
        stand.Advance(1);  // a new second, new noise
    }
    ASSERT_EQ(ref.rx.record.pointCount, 5);

    AnalysisIo io;
    // `at` throws when the analysis asks for a row that no reply filled, so a gap ends the test
    // instead of passing as an empty text.
    io.compositionCell = [&](int row) { return dev.composition.at(row); };
    io.parameterCell = [&](int row) { return dev.parameters.at(row); };
    io.clearSeries = [](int) {};
    io.addPoint = [](const ChartPoint&) {};
    ModelInputs inputs;
    const AnalysisResult result =
        RunComparativeAnalysis(io, points, inputs, dev.rx.record, ref.rx.record, ",");
    ASSERT_TRUE(result.modelDrawn);
    EXPECT_TRUE(result.mathErrors.empty()) << result.mathErrors.Message();
    const std::vector<double> stations = StandOptions{}.stations;
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        const double line = stations[static_cast<std::size_t>(k)];
        // A missing model speed becomes NaN, which fails the EXPECT_NEAR below, since NaN is near
        // nothing.
        const double model = result.modelSpeeds[static_cast<std::size_t>(k)].value_or(NAN);
        EXPECT_NEAR(model, line, 1e-3 * line) << "station " << k + 1;
        // The reference's own reading still carries noise, so it gets the noise band as its
        // tolerance, with a little room for rounding.
        EXPECT_NEAR(points[static_cast<std::size_t>(cal_slot::RefSpeed(k))], line,
                    kReadingNoise * line * 1.001);
    }
}

}  // namespace
}  // namespace deln::sim
