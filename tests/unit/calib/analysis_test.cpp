/*
 * Runs the comparative analysis against a window kept in memory and checks what it draws, what it
 * reads and in which order. Calibration builds the stored points with the capture functions, and
 * Run passes them on with callbacks that read FakeWindow's cells and write its series. Series 2
 * gets the reference points, speed over overheat; series 3 gets the model curve, whose x is the
 * sensor temperature less the gas temperature. The model inputs belong to the caller, so a test
 * can see how far a failed run came.
 */
#include "calib/analysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/errors.h"

namespace deln {
namespace {

using ::testing::ElementsAre;

// The decimal separator for the conversions: "33,33" is a number here and "12.5" is not.
const std::string kComma = ",";

// The window as the analysis sees it: two grids, four series, and a log of every call in order.
struct FakeWindow {
    std::map<int, std::string> composition;  // rows 1..20
    std::map<int, std::string> parameters;   // rows 1..13
    std::map<int, std::vector<ChartPoint>> series;
    // Entries such as "clear 2" or "parameter 3"; the tests compare them whole, so a new wording
    // in Io needs the same change in the expectations.
    std::vector<std::string> calls;

    FakeWindow() {
        for (int row = 1; row <= 20; ++row) {
            composition[row] = "0";
        }
        // One row at 100 and the rest at 0 sum to 100, so the untouched window passes the
        // composition check.
        composition[1] = "100";
        // Rows 4 to 6 show the device's values; the analysis takes those from the record.
        parameters = {{1, "100"}, {2, "0"}, {3, "0"}, {4, "x"}, {5, "x"}, {6, "x"}};
    }

    // The callbacks hold the this pointer, so the window must outlive the returned object. A read
    // is logged before its text is returned, which leaves a cell that fails to convert as the last
    // call in the log. at() throws std::out_of_range for a row the map lacks.
    AnalysisIo Io() {
        AnalysisIo io;
        io.compositionCell = [this](int row) {
            calls.push_back("composition " + std::to_string(row));
            return composition.at(row);
        };
        io.parameterCell = [this](int row) {
            calls.push_back("parameter " + std::to_string(row));
            return parameters.at(row);
        };
        io.clearSeries = [this](int s) {
            calls.push_back("clear " + std::to_string(s));
            series[s].clear();
        };
        io.addPoint = [this](const ChartPoint& p) {
            calls.push_back("add " + std::to_string(p.series));
            series[p.series].push_back(p);
        };
        return io;
    }

    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }
};

// The values of the comparison example, as the two meters would report them.
struct Capture {
    float refSpeed, refOverheat, devSpeed, sensorTemp;
};
const Capture kExample[] = {
    {0.33F, 6.08F, 1.5F, 25.74F},   {5.53F, 4.45F, 4.2F, 24.84F},   {13.39F, 3.74F, 11.2F, 23.7F},
    {17.53F, 3.51F, 18.4F, 23.31F}, {24.39F, 3.25F, 24.0F, 23.13F},
};

struct Calibration {
    CalPoints points{};
    DeviceData device;
    DeviceData reference;
    ModelInputs inputs;

    Calibration() {
        device.pipeDiameter = 200;
        device.pressure = 1.0F;
        device.speedCoefficient = 1.0F;
    }

    // Takes an array of exactly five, so a shorter table does not compile. The gas temperature of
    // 20 comes in with the reference point, the sensor temperature with the device point.
    void CaptureAll(const Capture (&captures)[5]) {
        for (const Capture& c : captures) {
            MarkCapturePending(device, reference);
            AcceptReferencePoint(points, reference, device,
                                 {c.refSpeed, c.refOverheat, 20.0F, 0.0F}, kComma);
            AcceptDevicePoint(points, device, {c.devSpeed, 0.0F, 0.0F, c.sensorTemp}, kComma);
        }
    }

    AnalysisResult Run(FakeWindow& w) {
        return RunComparativeAnalysis(w.Io(), points, inputs, device, reference, kComma);
    }
};

TEST(ComparativeAnalysis, FiveCapturesOfTheExampleGiveItsModelCurve) {
    Calibration cal;
    cal.CaptureAll(kExample);
    FakeWindow w;
    w.series[3] = {ChartPoint{3, 1, 1, 0xFF0000}};  // an old curve

    const AnalysisResult r = cal.Run(w);

    ASSERT_EQ(w.series[2].size(), 5U);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(w.series[2][i],
                  (ChartPoint{2, kExample[i].refOverheat, kExample[i].refSpeed, 0}));
    }
    const double speeds[] = {0.8559507727622986, 1.5295276641845703, 2.868755578994751,
                             3.6600606441497803, 4.1239705085754395};
    // 25.74F is really 25.7399998, so taking off 20 leaves 5.73999977 and not 5.74. The digits are
    // written out because the comparison below is exact.
    const double overheats[] = {5.739999771118164, 4.840000152587891, 3.700000762939453,
                                3.309999465942383, 3.1299991607666016};
    ASSERT_EQ(w.series[3].size(), 5U);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(w.series[3][i], (ChartPoint{3, overheats[i], speeds[i], 0xFF0000})) << i;
        EXPECT_EQ(r.modelSpeeds[i], speeds[i]) << i;
    }
    EXPECT_TRUE(r.modelDrawn);
    EXPECT_TRUE(r.mathErrors.empty()) << r.mathErrors.Message();

    // Everything in its order; the grid's own rows for the device values are never read.
    std::vector<std::string> want;
    for (int row = 1; row <= 20; ++row) {
        want.push_back("composition " + std::to_string(row));
    }
    // Series 3 is cleared only after the last parameter, row 1, has been read, so a bad cell
    // leaves the old curve standing.
    want.insert(want.end(), {"clear 2", "add 2", "add 2", "add 2", "add 2", "add 2", "parameter 3",
                             "parameter 2", "parameter 1", "clear 3", "add 3", "add 3", "add 3",
                             "add 3", "add 3"});
    EXPECT_EQ(w.calls, want);

    // The inputs stay with the window, holding the last point's temperatures.
    EXPECT_EQ(cal.inputs.composition[1], 100.0F);
    EXPECT_EQ(cal.inputs.thermalResistance, 100.0F);
    EXPECT_EQ(cal.inputs.gasTemp, 20.0F);
    EXPECT_EQ(cal.inputs.sensorTemp, 23.13F);
    // The diameter comes from the device record set up in Calibration, not from a cell of the
    // parameter grid.
    EXPECT_EQ(cal.inputs.diameterMm, 200);
}

// Uses figures other than the example's, so results tied to kExample would not pass. The sensor
// temperatures less 20 equal the reference overheats here, 27 - 20 = 7 for the first, so both
// series share their x values.
TEST(ComparativeAnalysis, WorksOnTheCapturedValues) {
    const Capture measured[] = {
        {1.0F, 7.0F, 1.1F, 27.0F}, {2.0F, 6.0F, 2.1F, 26.0F}, {3.0F, 5.0F, 3.1F, 25.0F},
        {4.0F, 4.5F, 4.1F, 24.5F}, {5.0F, 4.0F, 5.1F, 24.0F},
    };
    Calibration cal;
    cal.CaptureAll(measured);
    const CalPoints before = cal.points;
    FakeWindow w;

    const AnalysisResult r = cal.Run(w);

    EXPECT_EQ(cal.points, before);
    ASSERT_EQ(w.series[2].size(), 5U);
    ASSERT_EQ(w.series[3].size(), 5U);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(w.series[2][i].x, measured[i].refOverheat);
        EXPECT_EQ(w.series[2][i].y, measured[i].refSpeed);
        EXPECT_EQ(w.series[3][i].x, static_cast<double>(measured[i].sensorTemp) - 20.0);
        // Recalculates each point from the inputs the run left behind, exchanging only the sensor
        // temperature; equal results show that no point depends on the one before it.
        ModelInputs alone = cal.inputs;
        alone.sensorTemp = measured[i].sensorTemp;
        EXPECT_EQ(r.modelSpeeds[i], ModelSpeed(alone));
    }
}

TEST(ComparativeAnalysis, CompositionCheck) {
    struct Case {
        const char* name;
        std::map<int, std::string> cells;  // over the pure-air grid
        bool passes;
    };
    // The cases place the tolerance between 0.0009 and 0.002. Their cells replace single rows of
    // the default grid, so 60 in row 1 and 40 in row 9 sum to 100 with the others at 0.
    const Case cases[] = {
        {"exactly 100", {}, true},
        {"100,5", {{1, "100,5"}}, false},
        {"60 air and 40 vapour", {{1, "60"}, {9, "40"}}, true},
        {"thirds of float shares", {{1, "33,33"}, {2, "33,33"}, {3, "33,34"}}, true},
        {"within the tolerance", {{1, "100,0009"}}, true},
        {"beyond the tolerance", {{1, "100,002"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calibration cal;
        cal.CaptureAll(kExample);
        FakeWindow w;
        for (const auto& [row, text] : c.cells) {
            w.composition[row] = text;
        }
        const ChartPoint old{3, 1, 1, 0xFF0000};
        w.series[3] = {old};

        const AnalysisResult r = cal.Run(w);

        EXPECT_EQ(w.series[2].size(), 5U);  // redrawn either way
        EXPECT_EQ(r.modelDrawn, c.passes);
        if (c.passes) {
            EXPECT_EQ(w.series[3].size(), 5U);
            EXPECT_TRUE(r.modelSpeeds[4]);
        } else {
            EXPECT_THAT(w.series[3], ElementsAre(old));  // the old curve stays
            EXPECT_EQ(w.Count("parameter 3"), 0);
            EXPECT_EQ(w.Count("clear 3"), 0);
            EXPECT_FALSE(r.modelSpeeds[0]);
        }
    }
}

// A cell that does not convert ends the analysis there; what was done before stays done.
TEST(ComparativeAnalysis, BadCellAtEachStep) {
    enum Grid { Composition, Parameters };
    struct Case {
        Grid grid;
        int row;
        const char* text;
        int compositionStored;  // rows converted before the failure
        bool series2Redrawn;
        int parametersStored;  // in the reading order: correction, drop, resistance
    };
    // A bad row 9 comes after eight good ones, so eight are stored. Row 1 of the parameters is
    // read last, so the resistance is not stored in any of these cases.
    const Case cases[] = {
        {Composition, 1, "0%", 0, false, 0},        {Composition, 9, "0%", 8, false, 0},
        {Composition, 20, "12.5", 19, false, 0},    {Parameters, 3, "Неизвестно", 20, true, 0},
        {Parameters, 2, "Неизвестно", 20, true, 1}, {Parameters, 1, "", 20, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.grid == Composition ? "composition " : "parameter ") << c.row);
        Calibration cal;
        cal.CaptureAll(kExample);
        cal.inputs.composition.fill(-7.0F);  // the previous analysis's values
        cal.inputs.tempCorrection = -7.0F;
        cal.inputs.tempDrop = -7.0F;
        cal.inputs.thermalResistance = -7.0F;
        FakeWindow w;
        // Twenty rows of 5 sum to 100, so the cases with a bad parameter get past the composition
        // check.
        for (int row = 1; row <= 20; ++row) {
            w.composition[row] = "5";
        }
        // Only the rows the analysis reads exist here; asking for row 4, 5 or 6 would throw
        // std::out_of_range and not the expected ConversionError.
        w.parameters = {{1, "80"}, {2, "0,5"}, {3, "0,01"}};
        (c.grid == Composition ? w.composition : w.parameters)[c.row] = c.text;
        const ChartPoint old{3, 1, 1, 0xFF0000};
        w.series[2] = {ChartPoint{2, 9, 9, 0}};
        w.series[3] = {old};

        EXPECT_THROW(cal.Run(w), ConversionError);

        for (int row = 1; row <= 20; ++row) {
            // No cell holds -7, so finding it means the slot was not written: with row 9 bad, rows
            // 1 to 8 hold 5 and rows 9 to 20 still hold -7.
            EXPECT_EQ(cal.inputs.composition[static_cast<std::size_t>(row)],
                      row <= c.compositionStored ? 5.0F : -7.0F)
                << row;
        }
        EXPECT_EQ(w.series[2].size(), c.series2Redrawn ? 5U : 1U);
        EXPECT_EQ(cal.inputs.tempCorrection, c.parametersStored >= 1 ? 0.01F : -7.0F);
        EXPECT_EQ(cal.inputs.tempDrop, c.parametersStored >= 2 ? 0.5F : -7.0F);
        EXPECT_EQ(cal.inputs.thermalResistance, -7.0F);
        EXPECT_THAT(w.series[3], ElementsAre(old));
        EXPECT_EQ(w.calls.back(), c.grid == Composition ? "composition " + std::to_string(c.row)
                                                        : "parameter " + std::to_string(c.row));
    }
}

// The loops stop at the five slots, whatever the reference count says.
TEST(ComparativeAnalysis, ReferenceCountBoundsThePoints) {
    struct Case {
        std::int32_t count;
        std::size_t points;
    };
    const Case cases[] = {{0, 0}, {3, 3}, {5, 5}, {6, 5}, {18, 5}, {1000, 5}, {-2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Calibration cal;
        cal.CaptureAll(kExample);
        // Replaces only the count; the five captured points stay stored, so with a count of 3 the
        // last two are present but not drawn.
        cal.reference.pointCount = c.count;
        FakeWindow w;
        w.series[3] = {ChartPoint{3, 1, 1, 0xFF0000}};

        const AnalysisResult r = cal.Run(w);

        // Both series are cleared even when no point follows, so a count of 0 or -2 still removes
        // the old curve.
        EXPECT_EQ(w.Count("clear 2"), 1);
        EXPECT_EQ(w.Count("clear 3"), 1);
        EXPECT_EQ(w.series[2].size(), c.points);
        EXPECT_EQ(w.series[3].size(), c.points);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(r.modelSpeeds[i].has_value(), i < c.points) << i;
        }
        // back() on an empty vector is undefined, hence the condition. With a count of 6 the last
        // point is still the fifth, at 24.39.
        if (c.points > 0) {
            EXPECT_EQ(w.series[2].back().y, kExample[c.points - 1].refSpeed);
        }
    }
}

// With a diameter of 0 a logarithm leaves its domain. The five speeds are then present but NaN,
// and the five failures are reported as a single message.
TEST(ComparativeAnalysis, DiameterNotReadGivesGapsAndOneMathMessage) {
    Calibration cal;
    cal.CaptureAll(kExample);
    cal.device.pipeDiameter = 0;
    FakeWindow w;

    const AnalysisResult r = cal.Run(w);

    ASSERT_EQ(w.series[3].size(), 5U);  // reported, so the window can leave gaps
    for (std::size_t i = 0; i < 5; ++i) {
        // NaN is unequal to itself, so EXPECT_EQ would fail here even on the right result.
        EXPECT_TRUE(std::isnan(w.series[3][i].y)) << i;
        EXPECT_EQ(w.series[3][i].x, static_cast<double>(kExample[i].sensorTemp) - 20.0) << i;
        ASSERT_TRUE(r.modelSpeeds[i]);
        EXPECT_TRUE(std::isnan(*r.modelSpeeds[i]));
    }
    EXPECT_EQ(r.mathErrors.Message(), "log: domain error");
}

}  // namespace
}  // namespace deln
