/*
 * Feeds a Session with device replies and captured points, then checks what the calibration does
 * with them. One table covers applying the least squares suggestion: it must become a pending edit
 * beside an unchanged held text, or be refused with a reason. The other covers the reset, where
 * counts, flags and signals start over while the stored points stay. Order matters in both: the
 * coefficient is read before the points, and a capture is marked before each pair of readings.
 */
#include "service/session/calibration_session.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "link/registers.h"
#include "service/session/session.h"
#include "tests/unit/session/session_helpers.h"

namespace deln {
namespace {

using test::Floats;
using test::kSep;
using test::Param;
using test::Receive;
using test::Reply;

using Speeds = std::array<float, kPointsPerCalibration>;

const GridRow kSpeedRow = Param(param_row::kSpeedCoefficient);

// The device reads 4 to 6 % low: with Kv 1,25 the least squares suggest 459/352.
const Speeds kWorkedReference = {1.0625F, 2.125F, 3.125F, 4.1875F, 5.1875F};
// Device times reference sums to 57,375 and device squared to 55, so the factor is 57,375 / 55 =
// 1,0431818; times Kv 1,25 that is 1,3039773.
const Speeds kWorkedDevice = {1, 2, 3, 4, 5};

void ReadSpeedCoefficient(Session& session, float kv) {
    Receive(session.Device(), Reply(reg::kSpeedCoefficient, Floats({kv})));
}

// Points 0 .. count-1 captured from both meters, as Ctrl+G and the next poll replies do.
void TakePoints(Session& session, const Speeds& reference, const Speeds& device, int count) {
    CalibrationSession& calibration = session.Calibration();
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        // Readings count as a point only while a capture is open; one mark serves both meters.
        calibration.MarkCapturePending();
        calibration.AcceptDevicePoint({device[k], 40.0F, 20.0F, 60.0F}, kSep);
        calibration.AcceptReferencePoint({reference[k], 35.0F, 20.0F, 0.0F}, kSep);
    }
}

// --- An applied coefficient gives a pending edit ---------------------------------------------

struct CoefficientCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    std::optional<float> kv;  // the device's coefficient before the points; none: not read
    Speeds reference;
    Speeds device;
    int points;
    std::optional<float> kvAfter;     // a coefficient read again after the points
    std::optional<std::string> edit;  // the applied text; none: refused
    // Looked at only when edit is none: the refusal's message must contain the text for this
    // reason.
    NoSuggestion reason = NoSuggestion::kNone;
};

void PrintTo(const CoefficientCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplyCoefficient : public testing::TestWithParam<CoefficientCase> {};

TEST_P(ApplyCoefficient, AppliedEditOrRefusal) {
    const CoefficientCase& c = GetParam();
    Session session("", "");
    if (c.kv) {
        ReadSpeedCoefficient(session, *c.kv);
    }
    TakePoints(session, c.reference, c.device, c.points);
    // The later read renews the held text but not the suggestion: with 2,5 in place of 1,25 the
    // result would double to 2,6079545.
    if (c.kvAfter) {
        ReadSpeedCoefficient(session, *c.kvAfter);
    }
    MeterLine& device = session.Device();
    // Taken after all replies, so the comparison at the end shows that neither applying nor
    // refusing touches the held text.
    const std::string held = device.HeldText(kSpeedRow);
    test::EditSignals signals(device);

    if (c.edit) {
        session.Calibration().ApplyCoefficient(kSep);
        ASSERT_NE(device.EditAt(kSpeedRow), nullptr);
        EXPECT_EQ(*device.EditAt(kSpeedRow), (PendingEdit{*c.edit, EditOrigin::Applied}));
        EXPECT_EQ(device.ValueText(kSpeedRow), *c.edit);
        EXPECT_EQ(signals.rows, std::vector<GridRow>{kSpeedRow});
    } else {
        try {
            session.Calibration().ApplyCoefficient(kSep);
            // Reached only when nothing was thrown; it records a failure and the checks after the
            // catch still run.
            ADD_FAILURE() << "no refusal";
        } catch (const TextError& e) {
            EXPECT_NE(std::string(e.what()).find(NoSuggestionText(c.reason)), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(device.EditAt(kSpeedRow), nullptr);
        EXPECT_TRUE(signals.rows.empty());
    }
    EXPECT_EQ(device.HeldText(kSpeedRow), held);
    EXPECT_EQ(device.Edits().size(), c.edit ? 1U : 0U);
}

// Value-initialised, so each speed is 0. The sum of squares that the fit divides by is then 0 too,
// and there is no factor to suggest.
const Speeds kNoSpeeds{};

// Expected texts are Kv times the fitted factor: in Proportional each reference speed is 1,5 times
// the device's, so 2 * 1,5 = 3. Each refusal spoils one condition and leaves the others met.
INSTANTIATE_TEST_SUITE_P(
    Suggestions, ApplyCoefficient,
    testing::Values(
        CoefficientCase{"Worked", 1.25F, kWorkedReference, kWorkedDevice, 5, {}, "1,3039773"},
        CoefficientCase{"Proportional", 2.0F, {1.5F, 3, 4.5F, 6, 7.5F}, kWorkedDevice, 5, {}, "3"},
        // Already right: the applied edit stands even though the meter holds the same.
        CoefficientCase{"SameAsHeld", 1.0F, kWorkedDevice, kWorkedDevice, 5, {}, "1"},
        // The points were taken with 1,25; a coefficient read later does not apply to them.
        CoefficientCase{"ReadAgainAfterPoints", 1.25F, kWorkedReference, kWorkedDevice, 5, 2.5F,
                        "1,3039773"},
        CoefficientCase{"FourPoints",
                        1.25F,
                        kWorkedReference,
                        kWorkedDevice,
                        4,
                        {},
                        {},
                        NoSuggestion::kTooFewPoints},
        CoefficientCase{"CoefficientNotRead",
                        {},
                        kWorkedReference,
                        kWorkedDevice,
                        5,
                        {},
                        {},
                        NoSuggestion::kNoCoefficient},
        CoefficientCase{"DeviceSpeedsZero",
                        1.0F,
                        kWorkedReference,
                        kNoSpeeds,
                        5,
                        {},
                        {},
                        NoSuggestion::kZeroSpeeds}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The calibration starts over -------------------------------------------------------------

struct CalibrationResetCase {
    const char* name;
    int points;
    bool capturePending;  // a capture left open before the reset
};

void PrintTo(const CalibrationResetCase& c, std::ostream* os) {
    *os << c.name;
}

class CalibrationReset : public testing::TestWithParam<CalibrationResetCase> {};

TEST_P(CalibrationReset, CountsFlagsAndSeries) {
    const CalibrationResetCase& c = GetParam();
    Session session("", "");
    ReadSpeedCoefficient(session, 1.25F);
    TakePoints(session, kWorkedReference, kWorkedDevice, c.points);
    CalibrationSession& calibration = session.Calibration();
    if (c.capturePending) {
        calibration.MarkCapturePending();
    }
    // Shows that the points were really taken; otherwise zero counts after the reset would prove
    // nothing.
    ASSERT_EQ(session.Device().Record().pointCount, c.points);
    ASSERT_EQ(session.Reference().Record().pointCount, c.points);
    ASSERT_EQ(session.Link().analysisReady, c.points == kPointsPerCalibration);
    // A copy from before the reset, which may rewind the counts but not alter the point values.
    const CalPoints stored = calibration.Points();

    std::vector<int> cleared;
    std::vector<Progress> progress;
    int changed = 0;
    // Connected after the set-up, so signals from taking the points are not recorded.
    QObject::connect(&calibration, &CalibrationSession::seriesCleared,
                     [&](int s) { cleared.push_back(s); });
    QObject::connect(&calibration, &CalibrationSession::progressChanged,
                     [&](const Progress& p) { progress.push_back(p); });
    QObject::connect(&calibration, &CalibrationSession::changed, [&] { ++changed; });

    calibration.Reset();

    for (const MeterLine* line : {&session.Device(), &session.Reference()}) {
        EXPECT_EQ(line->Record().pointCount, 0);
        EXPECT_FALSE(line->Record().capturePending);
    }
    // Comparing whole vectors pins the order and the number of signals: each series is cleared
    // once, even when no point was taken.
    EXPECT_EQ(cleared, (std::vector<int>{series::kReference, series::kDevice, series::kModel,
                                         series::kUnused}));
    EXPECT_EQ(progress, std::vector<Progress>{ProgressFor(0)});
    EXPECT_EQ(calibration.CurrentProgress(), ProgressFor(0));
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(session.Link().analysisReady);
    EXPECT_EQ(calibration.Points(), stored);

    // A poll reply after the reset is no point, even where a capture was open.
    calibration.AcceptDevicePoint({9.0F, 40.0F, 20.0F, 60.0F}, kSep);
    calibration.AcceptReferencePoint({9.0F, 35.0F, 20.0F, 0.0F}, kSep);
    EXPECT_EQ(session.Device().Record().pointCount, 0);
    EXPECT_EQ(session.Reference().Record().pointCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Points, CalibrationReset,
                         testing::Values(CalibrationResetCase{"NoPoints", 0, false},
                                         CalibrationResetCase{"ThreeAndCaptureOpen", 3, true},
                                         CalibrationResetCase{"AllFive", 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deln
