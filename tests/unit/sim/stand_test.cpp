/*
 * Checks the simulated stand, a line whose flow visits a round of stations, and the sensors
 * through which meters read it. Time passes only when a test calls Advance and noise comes from a
 * seed, so each run gives the same numbers. The tests go from the schedule of stations to the ramp
 * between speeds, then to the operator's commands, the device's error and at last the readings,
 * which combine all of these. Most cases use three stations with round numbers, so that expected
 * values can be worked out by hand.
 */
#include "sim/stand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "link/registers.h"
#include "tests/unit/sim/sim_helpers.h"

namespace deln::sim {
namespace {

using test::ReadRequest;
using test::Receiver;

using Lines = std::vector<std::string>;

// The errors are in percent, one for each station: +2 % at 1 m/s, -1 % at 4 and +0.5 % at 16.
// Ramp, noise and seed keep their defaults. Many expected values below are computed from these
// numbers, so a change here reaches far.
StandOptions ThreeStations() {
    StandOptions o;
    o.stations = {1, 4, 16};
    o.dwell = 10;
    o.deviceErrors = {2, -1, 0.5};
    return o;
}

// The line steps at once: for cases about where a change leads, not how it gets there.
StandOptions Stepped(StandOptions o = {}) {
    o.ramp = 0;
    return o;
}

// ---- stations and dwell ---------------------------------------------------------------------

TEST(StandStations, StartsAtTheFirstStation) {
    // The line is at the first station's speed from the start: there is no ramp up from rest.
    const Stand stand;
    EXPECT_EQ(stand.Announcement(), "stand: station 1 of 5, 0.5 m/s");
    EXPECT_EQ(stand.Speed(), 0.5);
    EXPECT_EQ(stand.Station(), 0u);
    EXPECT_EQ(stand.UntilNextStation(), 20);
}

// The change comes exactly when the dwell is used up: after 9.5 s half a second is left, and the
// next 0.5 s already brings station 2. Advance returns the announcements of the stations reached
// during the span, or an empty list.
TEST(StandStations, EachStationHoldsForTheDwellThenTheRoundStartsOver) {
    Stand stand(Stepped(ThreeStations()));
    EXPECT_EQ(stand.Advance(9.5), Lines{});
    EXPECT_EQ(stand.Speed(), 1);
    EXPECT_DOUBLE_EQ(stand.UntilNextStation(), 0.5);
    EXPECT_EQ(stand.Advance(0.5), Lines{"stand: station 2 of 3, 4 m/s"});
    EXPECT_EQ(stand.Speed(), 4);
    EXPECT_EQ(stand.UntilNextStation(), 10);
    EXPECT_EQ(stand.Advance(10), Lines{"stand: station 3 of 3, 16 m/s"});
    EXPECT_EQ(stand.Advance(10), Lines{"stand: station 1 of 3, 1 m/s"});
    EXPECT_EQ(stand.Station(), 0u);
}

// Changes fall at 10 s and 20 s, which leaves 5 s spent at station 3 and 5 s to go. Time beyond a
// change must not be dropped, or the schedule would depend on how finely the caller slices it.
TEST(StandStations, ASpanOverSeveralStationsAnnouncesEach) {
    Stand stand(ThreeStations());
    EXPECT_EQ(stand.Advance(25),
              (Lines{"stand: station 2 of 3, 4 m/s", "stand: station 3 of 3, 16 m/s"}));
    EXPECT_DOUBLE_EQ(stand.UntilNextStation(), 5) << "the time left over counts at the station";
}

// 10000 s at 10 s each are 1000 changes, and 1000 mod 3 is 1, so the stand ends one station past
// the first. The announcements are cut to one round, oldest first, which keeps the list short
// however long the span is.
TEST(StandStations, ALongSpanAnnouncesTheLastRoundOnly) {
    Stand stand(ThreeStations());
    // 1000 stations later: 333 rounds and one station more.
    EXPECT_EQ(stand.Advance(10000),
              (Lines{"stand: station 3 of 3, 16 m/s", "stand: station 1 of 3, 1 m/s",
                     "stand: station 2 of 3, 4 m/s"}));
    EXPECT_EQ(stand.Station(), 1u);
}

// Zero, negative and non-finite spans leave the schedule untouched: the full dwell of 10 s is
// still ahead afterwards.
TEST(StandStations, SpansThatAreNotTimeAreIgnored) {
    Stand stand(ThreeStations());
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (double bad : {-5.0, 0.0, std::numeric_limits<double>::quiet_NaN(), kInf, -kInf}) {
        EXPECT_EQ(stand.Advance(bad), Lines{}) << bad;
    }
    EXPECT_EQ(stand.UntilNextStation(), 10);
    // Stepping through 1e300 s one station at a time would never finish, so this guards the
    // shortcut for long spans.
    EXPECT_FALSE(stand.Advance(1e300).empty()) << "a huge span still ends";
}

// The two errors would not fit the five default stations either, so the default curve replaces
// them as well.
TEST(StandStations, OptionsItCannotRunFallBackToTheDefaults) {
    StandOptions o;
    o.stations = {};
    o.dwell = -1;
    o.deviceErrors = {1, 2};
    const Stand stand(o);
    EXPECT_EQ(stand.Announcement(), "stand: station 1 of 5, 0.5 m/s");
    EXPECT_EQ(stand.UntilNextStation(), 20);
    EXPECT_EQ(stand.DeviceErrors(), DefaultDeviceErrors(StandOptions{}.stations));
}

TEST(StandStations, ARampOrNoiseItCannotRunFallsBackToTheDefaultAlone) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double ramp = StandOptions{}.ramp;
    // Each row has at least one value out of range, and the last has two. `keptRamp` and
    // `keptNoise` tell what the stand should run with: with ramp 5 and a NaN noise, the 5 stays
    // and only the noise goes back to its default.
    const struct {
        double ramp;
        double noise;
        double keptRamp;
        double keptNoise;
    } cases[] = {{-1, 0.01, ramp, 0.01},        {kMaxRamp + 1, 0.01, ramp, 0.01},
                 {kNaN, 0.01, ramp, 0.01},      {kInf, 0.01, ramp, 0.01},
                 {5, -0.001, 5, kReadingNoise}, {5, kMaxReadingNoise * 1.01, 5, kReadingNoise},
                 {5, kNaN, 5, kReadingNoise},   {kNaN, kInf, ramp, kReadingNoise}};
    for (const auto& c : cases) {
        StandOptions o = ThreeStations();
        o.ramp = c.ramp;
        o.readingNoise = c.noise;
        // The check reports a problem with these options, yet a Stand built from them still runs.
        EXPECT_TRUE(CheckStandOptions(o)) << c.ramp << " " << c.noise;
        const Stand stand(o);
        EXPECT_EQ(stand.Ramp(), c.keptRamp) << c.ramp;
        EXPECT_EQ(stand.ReadingNoise(), c.keptNoise) << c.noise;
        EXPECT_EQ(stand.UntilNextStation(), 10) << "the dwell kept";
        EXPECT_EQ(stand.DeviceErrors(), ThreeStations().deviceErrors);
    }
}

// ---- the ramp between speeds ----------------------------------------------------------------

// Steps on a stand: "+S" lets S seconds pass, anything else is the operator's command.
void RunSteps(Stand& stand, const std::vector<std::string>& steps) {
    // ASSERT needs a function that returns void, and it leaves only this function: after a refused
    // command the calling test goes on with the remaining steps undone.
    for (const std::string& step : steps) {
        if (step.starts_with('+')) {
            stand.Advance(std::stod(step.substr(1)));
        } else {
            ASSERT_TRUE(stand.Command(step).error.empty()) << step;
        }
    }
}

// A script of steps and the line's speed after the last of them.
struct RampCase {
    const char* what;
    double ramp;  // seconds; ThreeStations otherwise: 1, 4, 16 m/s, 10 s each
    std::vector<std::string> steps;
    double speed;  // of the line after them
};

class StandRamp : public ::testing::TestWithParam<RampCase> {};

// The expected speed is start + (target - start) * elapsed / ramp until the ramp is over, and the
// target from then on. The start is the line's speed at the moment of the change, which need not
// be a station's.
TEST_P(StandRamp, TheLineMovesLinearlyFromItsSpeedToTheNewTarget) {
    const RampCase& c = GetParam();
    StandOptions o = ThreeStations();
    o.ramp = c.ramp;
    Stand stand(o);
    RunSteps(stand, c.steps);
    EXPECT_NEAR(stand.Speed(), c.speed, 1e-12) << c.what;
}

// Two changes in one span: after 22 s the line is 2 s into the 4 s ramp from 4 to 16, so 4 + 12 *
// 2/4 = 10. With a ramp of 20 s and a dwell of 10 s the line is halfway to 4, at 2.5, when station
// 3 becomes the target; 5 s later it has reached 2.5 + 13.5 * 5/20 = 5.875. The same time in
// pieces has to give the same speed.
INSTANTIATE_TEST_SUITE_P(
    Stand, StandRamp,
    ::testing::Values(
        RampCase{"next: at first the speed it had", 4, {"next"}, 1},
        RampCase{"a quarter of the way", 4, {"next", "+1"}, 1.75},
        RampCase{"halfway", 4, {"next", "+2"}, 2.5},
        RampCase{"at the end the station's", 4, {"next", "+4"}, 4},
        RampCase{"then held", 4, {"next", "+9.5"}, 4},
        RampCase{"a change by time ramps too", 4, {"+10", "+2"}, 2.5},
        RampCase{"a change inside one span", 4, {"+12"}, 2.5},
        RampCase{"two changes in one span", 4, {"+22"}, 10},
        RampCase{"whole rounds in one span", 4, {"+10002"}, 2.5},
        RampCase{"flow ramps from the line's speed", 4, {"flow 9", "+1"}, 3},
        RampCase{"and on while held", 4, {"flow 9", "+0.5", "+0.5", "+7"}, 9},
        RampCase{"down as well", 4, {"next", "+4", "flow 0", "+3"}, 1},
        RampCase{"next from a held flow", 4, {"flow 8", "+4", "next", "+1"}, 7},
        RampCase{"a flow mid-ramp starts from there", 4, {"next", "+2", "flow 0.5"}, 2.5},
        RampCase{"and goes on from there", 4, {"next", "+2", "flow 0.5", "+2"}, 1.5},
        RampCase{"next mid-ramp", 4, {"next", "+2", "next", "+2"}, 9.25},
        RampCase{"a ramp longer than the dwell: the next change comes mid-ramp", 20, {"+20"}, 2.5},
        RampCase{"and starts from there", 20, {"+25"}, 5.875},
        RampCase{"the same in pieces", 20, {"+10", "+10", "+5"}, 5.875},
        RampCase{"ramp 0: next steps at once", 0, {"next"}, 4},
        RampCase{"ramp 0: flow steps at once", 0, {"+3", "flow 9"}, 9},
        RampCase{"ramp 0: a change by time", 0, {"+10"}, 4},
        RampCase{"ramp 0: each step from the last", 0, {"next", "+0.5", "next"}, 16}));

// After 12 s the ramp has run for 2 of its 4 s, yet 8 s of dwell are left: the dwell counts from
// the change, not from the arrival. Announcements name the speed the line is heading for, so they
// differ from Speed() here.
TEST(StandRamp, IsPartOfTheDwellAndTheAnnouncementNamesTheTarget) {
    StandOptions o = ThreeStations();
    o.ramp = 4;
    Stand stand(o);
    EXPECT_EQ(stand.Advance(12), Lines{"stand: station 2 of 3, 4 m/s"});
    EXPECT_DOUBLE_EQ(stand.Speed(), 2.5);
    EXPECT_EQ(stand.Station(), 1u);
    EXPECT_DOUBLE_EQ(stand.UntilNextStation(), 8);
    EXPECT_EQ(stand.Announcement(), "stand: station 2 of 3, 4 m/s");
    EXPECT_EQ(stand.Command("flow 7.5").announcement, "stand: flow 7.5 m/s, held until next");
    // The flow command sets a new target and starts a new ramp; the line itself hasn't moved yet.
    EXPECT_DOUBLE_EQ(stand.Speed(), 2.5);
}

// The device misreads the line's speed on the ramp as it would at that speed, and both meters
// read the ramp: the error curve of ThreeStations, no noise.
TEST(StandRamp, TheReadingsAndTheDeviceErrorFollowTheSpeed) {
    // Without noise the readings depend on speed and error alone and can be compared almost
    // exactly.
    StandOptions o = ThreeStations();
    o.ramp = 4;
    o.readingNoise = 0;
    Stand stand(o);
    const StandSensor reference(stand, StandRole::Reference, 1);
    const StandSensor device(stand, StandRole::Device, 2);
    stand.Command("next");  // 1 -> 4 m/s: +2 % -> -1 %
    // At 1.75 m/s the line is a quarter of the way from 1 to 4, so the error is 2 - 3 * 0.25 =
    // 1.25 %. At 2.5 it is halfway, 0.5 %. From 4 s on both speed and error stand still.
    const struct {
        double seconds;  // since the change
        double speed;
        double error;
    } cases[] = {{0, 1, 0.02}, {1, 1.75, 0.0125}, {2, 2.5, 0.005}, {4, 4, -0.01}, {6, 4, -0.01}};
    double at = 0;
    for (const auto& c : cases) {
        // The table counts seconds from the change, while Advance takes a span, so the difference
        // to the previous row is passed. For the first row that is 0, which the stand ignores.
        stand.Advance(c.seconds - at);
        at = c.seconds;
        EXPECT_NEAR(stand.DeviceError(), c.error, 1e-12) << c.seconds;
        EXPECT_FLOAT_EQ(reference.Speed(ReferenceBank()), static_cast<float>(c.speed)) << c.seconds;
        EXPECT_FLOAT_EQ(device.Speed(DeviceBank()), static_cast<float>(c.speed * (1 + c.error)))
            << c.seconds;
    }
}

// ---- commands -------------------------------------------------------------------------------

TEST(StandCommands, NextGoesOnAtOnceAndRestartsTheDwell) {
    // After 7 s a dwell of 3 s was left; `next` gives the new station its full 10 s. The last
    // command shows that surrounding blanks and a carriage return are stripped, and that the round
    // wraps to station 1.
    Stand stand(ThreeStations());
    stand.Advance(7);
    EXPECT_EQ(stand.Command("next").announcement, "stand: station 2 of 3, 4 m/s");
    EXPECT_EQ(stand.UntilNextStation(), 10);
    stand.Command("next");
    EXPECT_EQ(stand.Command("  next\r").announcement, "stand: station 1 of 3, 1 m/s");
}

// While a flow is held there is no current station and no next change, which shows as an empty
// optional and an infinite wait. The stand still remembers where it was: the flow was set at
// station 2, so `next` leads to station 3.
TEST(StandCommands, FlowSetsTheSpeedAndHoldsItUntilNext) {
    Stand stand(Stepped(ThreeStations()));
    stand.Command("next");
    const auto reply = stand.Command("flow 7.5");
    EXPECT_EQ(reply.announcement, "stand: flow 7.5 m/s, held until next");
    EXPECT_TRUE(reply.error.empty());
    EXPECT_EQ(stand.Speed(), 7.5);
    EXPECT_EQ(stand.Station(), std::nullopt);
    EXPECT_TRUE(std::isinf(stand.UntilNextStation()));
    EXPECT_EQ(stand.Advance(100), Lines{});
    EXPECT_EQ(stand.Speed(), 7.5);
    EXPECT_EQ(stand.Command("next").announcement, "stand: station 3 of 3, 16 m/s")
        << "on from the station the flow left";
    EXPECT_EQ(stand.Command("flow 0").announcement, "stand: flow 0 m/s, held until next");
}

struct BadCommand {
    const char* line;
    const char* error;  // a part of the message
};

class StandBadCommands : public ::testing::TestWithParam<BadCommand> {};

// The stand is 3 s into its first dwell, so speed 1 and 7 s to go prove that the refused line
// changed neither the target nor the clock.
TEST_P(StandBadCommands, ChangeNothingAndSayWhy) {
    Stand stand(ThreeStations());
    stand.Advance(3);
    const auto reply = stand.Command(GetParam().line);
    EXPECT_TRUE(reply.announcement.empty());
    EXPECT_NE(reply.error.find(GetParam().error), std::string::npos) << reply.error;
    EXPECT_EQ(stand.Speed(), 1);
    EXPECT_EQ(stand.UntilNextStation(), 7);
}

// The number has to fill the rest of the line: "5 6" and "7,5" are refused instead of being cut to
// 5 or 7. A speed of 100.5 is too high, and "nan" is no speed although it can be read as a number.
// Command words are matched whole and in lower case, so "flowing 5" is not taken for a flow.
INSTANTIATE_TEST_SUITE_P(Stand, StandBadCommands,
                         ::testing::Values(BadCommand{"flow", "'flow M/S' and 'next'"},
                                           BadCommand{"flow ", "'flow M/S' and 'next'"},
                                           BadCommand{"flow fast", "flow needs a speed"},
                                           BadCommand{"flow -1", "flow needs a speed"},
                                           BadCommand{"flow 100.5", "flow needs a speed"},
                                           BadCommand{"flow nan", "flow needs a speed"},
                                           BadCommand{"flow 5 6", "flow needs a speed"},
                                           BadCommand{"flow 7,5", "flow needs a speed"},
                                           BadCommand{"next please", "not: next please"},
                                           BadCommand{"NEXT", "not: NEXT"},
                                           BadCommand{"flowing 5", "not: flowing 5"}));

TEST(StandCommands, ABlankLineIsNoCommand) {
    Stand stand(ThreeStations());
    for (const char* line : {"", "   ", "\r", "\t "}) {
        // Neither an announcement nor an error: an operator pressing Enter gets no complaint.
        const auto reply = stand.Command(line);
        EXPECT_TRUE(reply.announcement.empty() && reply.error.empty()) << line;
    }
}

// Text without its line end is kept until the rest arrives. "ne" gives nothing, "xt" completes the
// command, and "fl" waits through two more calls until the newline turns it into "flow 3".
TEST(StandCommands, InputInAnyPiecesIsTakenLineByLine) {
    Stand stand(ThreeStations());
    EXPECT_TRUE(stand.Input("ne").empty());
    const auto replies = stand.Input("xt\r\n\nflow 2.5\nfl");
    ASSERT_EQ(replies.size(), 2u) << "the blank line gives no reply";
    EXPECT_EQ(replies[0].announcement, "stand: station 2 of 3, 4 m/s");
    EXPECT_EQ(replies[1].announcement, "stand: flow 2.5 m/s, held until next");
    EXPECT_EQ(stand.Input("ow 3").size(), 0u);
    EXPECT_EQ(stand.Input("\n").at(0).announcement, "stand: flow 3 m/s, held until next");
}

TEST(StandCommands, AnOverlongLineIsRefusedWholeAndTheNextIsTaken) {
    Stand stand(ThreeStations());
    // Long enough to hold a whole command past the limit: none of it is carried out.
    const std::string overlong = std::string(kCommandLimit, ' ') + "next";
    // Since blanks are stripped, the spaces followed by "next" would be a valid command if the
    // length were not checked first. The refused line ends at its newline, so "flow 9" behind it
    // is read as usual.
    const auto replies = stand.Input(overlong + "\nflow 9\n");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_NE(replies[0].error.find("at most"), std::string::npos) << replies[0].error;
    EXPECT_EQ(replies[1].announcement, "stand: flow 9 m/s, held until next");
    // A line of exactly kCommandLimit characters is still allowed; the limit itself is not an
    // error.
    EXPECT_EQ(stand.Input(std::string(kCommandLimit, ' ') + "\n").size(), 0u)
        << "as long as allowed: a blank line";
}

// ---- the device's error ---------------------------------------------------------------------

TEST(StandDeviceError, TheDefaultCurveFallsFromPlus3ToMinus1Point5) {
    const std::vector<double> errors = DefaultDeviceErrors(StandOptions{}.stations);
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_DOUBLE_EQ(errors.front(), 3.0);
    EXPECT_DOUBLE_EQ(errors.back(), -1.5);
    for (std::size_t i = 1; i < errors.size(); ++i) {
        // Neighbouring stations differ by more than half a percentage point, so the errors can be
        // told apart from the noise of the readings.
        EXPECT_LT(errors[i], errors[i - 1] - 0.5) << "clearly apart at station " << i + 1;
    }
    // The slowest station's error whatever the order the stations are visited in.
    EXPECT_EQ(DefaultDeviceErrors(std::vector<double>{24, 0.5, 5}),
              (std::vector<double>{-1.5, 3.0, errors[2]}));
    // A single station is the slowest one, so it gets the error of the slow end.
    EXPECT_EQ(DefaultDeviceErrors(std::vector<double>{5}), std::vector<double>{3.0});
}

// DeviceError() gives a share, the options percent: 2 becomes 0.02. The fourth value is station 1
// again after a full round.
TEST(StandDeviceError, EachStationHasItsOwn) {
    Stand stand(Stepped(ThreeStations()));
    for (double expected : {0.02, -0.01, 0.005, 0.02}) {
        EXPECT_DOUBLE_EQ(stand.DeviceError(), expected) << stand.Announcement();
        stand.Command("next");
    }
}

// 2.5 m/s lies halfway between 1 and 4, so its error is (2 - 1) / 2 = 0.5 %, and 10 m/s, halfway
// between 4 and 16, has (-1 + 0.5) / 2 = -0.25 %. Outside the stations the curve isn't extended: 0
// and 0.5 m/s keep the error of the slowest station, 90 m/s that of the fastest.
TEST(StandDeviceError, BetweenStationsLinearInTheSpeed) {
    Stand stand(Stepped(ThreeStations()));
    const struct {
        const char* command;
        double error;
    } cases[] = {{"flow 2.5", 0.005}, {"flow 4", -0.01},  {"flow 10", -0.0025},
                 {"flow 0", 0.02},    {"flow 0.5", 0.02}, {"flow 90", 0.005}};
    for (const auto& c : cases) {
        stand.Command(c.command);
        EXPECT_NEAR(stand.DeviceError(), c.error, 1e-12) << c.command;
    }
}

// ---- readings -------------------------------------------------------------------------------

TEST(StandNoise, SmallRepeatableNewEachSecondAndApartForEachMeter) {
    // Two stands with equal options advance in step, to show that the noise depends on the seed,
    // the second and the meter's number, not on the Stand object.
    Stand a;
    Stand b;
    std::vector<double> seen;
    for (int second = 0; second < 200; ++second) {
        const double n = a.Noise(1);
        EXPECT_LE(std::abs(n), kReadingNoise);
        EXPECT_EQ(n, b.Noise(1)) << "the same seed, the same noise";
        EXPECT_NE(n, a.Noise(2)) << "another meter";
        seen.push_back(n);
        a.Advance(1);
        b.Advance(1);
    }
    std::sort(seen.begin(), seen.end());
    // The values are sorted, so the two ends are the extremes. Both have to pass half the bound,
    // which noise stuck near zero or leaning to one side would fail.
    EXPECT_LT(seen.front(), -kReadingNoise / 2) << "spread over the whole band";
    EXPECT_GT(seen.back(), kReadingNoise / 2);
    StandOptions other;
    other.seed = 2;
    EXPECT_NE(Stand(other).Noise(1), Stand().Noise(1));
}

class StandReadingNoise : public ::testing::TestWithParam<double> {};  // percent

// The parameter is in percent and the option is a share, so 0.2 becomes a bound of 0.002.
TEST_P(StandReadingNoise, StaysWithinItsBoundAndSpreadsOverIt) {
    const double bound = GetParam() / 100;
    StandOptions o;
    o.readingNoise = bound;
    Stand stand(o);
    Stand usual;
    double low = 0;
    double high = 0;
    for (int second = 0; second < 200; ++second) {
        const double n = stand.Noise(1);
        EXPECT_LE(std::abs(n), bound) << second;
        // Divided by its own bound, the noise matches that of a default stand: the setting scales
        // the draws and doesn't change their sequence.
        EXPECT_NEAR(n / bound, usual.Noise(1) / kReadingNoise, 1e-9) << "the seed's draws, scaled";
        low = std::min(low, n);
        high = std::max(high, n);
        stand.Advance(1);
        usual.Advance(1);
    }
    EXPECT_LT(low, -bound / 2) << "spread over the whole band";
    EXPECT_GT(high, bound / 2);
}

INSTANTIATE_TEST_SUITE_P(Stand, StandReadingNoise, ::testing::Values(0.05, 0.2, 1.0, 5.0));

// With the noise at zero a reading is just the line's speed, for the device times one plus its
// error, rounded to float. That is why exact equality is asked for.
TEST(StandReadingNoise, NoneGivesExactReadings) {
    StandOptions o;
    o.readingNoise = 0;
    Stand stand(o);
    const StandSensor reference(stand, StandRole::Reference, 1);
    const StandSensor device(stand, StandRole::Device, 2);
    for (std::size_t k = 0; k < StandOptions{}.stations.size(); ++k) {
        // The default ramp takes 3 s, so after a `next` the readings at 0, 1 and 2 s fall on the
        // ramp and the one at 3 s on the station.
        for (int second = 0; second < 4; ++second) {  // on the ramp and at the station
            EXPECT_EQ(stand.Noise(1), 0);
            EXPECT_EQ(reference.Speed(ReferenceBank()), static_cast<float>(stand.Speed()));
            EXPECT_EQ(device.Speed(DeviceBank()),
                      static_cast<float>(stand.Speed() * (1 + stand.DeviceError())));
            stand.Advance(1);
        }
        stand.Command("next");
    }
}

// A point holds speed, overheat, gas temperature and sensor temperature, in this order.
TEST(StandSensorReading, ReferenceReadsTheLineDeviceAddsItsError) {
    Stand stand(Stepped());
    const StandSensor reference(stand, StandRole::Reference, 1);
    const StandSensor device(stand, StandRole::Device, 2);
    const std::vector<double> errors = DefaultDeviceErrors(StandOptions{}.stations);
    for (std::size_t k = 0; k < errors.size(); ++k) {
        const double line = StandOptions{}.stations[k];
        const auto ref = reference.Point(ReferenceBank());
        const auto dev = device.Point(DeviceBank());
        EXPECT_NEAR(ref[0], line, line * kReadingNoise * 1.0001) << k;
        const double deviation = (dev[0] - ref[0]) / ref[0] * 100;
        // Both meters bring noise of their own, and in the worst case the two add up, hence twice
        // the bound. The factor 100 turns it into percent, like the deviation, and 1.05 leaves
        // room for the division by a noisy reference.
        EXPECT_NEAR(deviation, errors[k], 2 * kReadingNoise * 100 * 1.05) << k;
        for (const auto& p : {ref, dev}) {
            EXPECT_EQ(p[2], kLineGasTemperature);
            EXPECT_EQ(p[1], p[3] - p[2]) << "overheat = sensor - gas";
        }
        stand.Command("next");
    }
}

// The default stations get faster in order, so going through them with `next` raises the speed
// each time.
TEST(StandSensorReading, OverheatFallsAsTheSpeedRises) {
    Stand stand(Stepped());
    const StandSensor device(stand, StandRole::Device, 0);
    float previous = INFINITY;
    for (int k = 0; k < 5; ++k) {
        const float overheat = device.Point(DeviceBank())[1];
        EXPECT_LT(overheat, previous) << stand.Announcement();
        EXPECT_GT(overheat, 0.5f);
        EXPECT_LT(overheat, 12.0f) << "on the program's chart";
        previous = overheat;
        stand.Command("next");
    }
}

TEST(StandSensorReading, AMeterOnTheStandAnswersRegister52WithTheLine) {
    Stand stand(Stepped());
    stand.Command("next");  // 2 m/s
    // The meter answers from the sensor it is given, so what it reports is the stand's line.
    Meter meter(DeviceBank(), kDefaultStartClock,
                std::make_shared<StandSensor>(stand, StandRole::Device, 0));
    Receiver rx;
    rx.TakeAll(meter.Receive(ReadRequest(reg::kLastPoint)));
    ASSERT_EQ(rx.Accepted(), 1u);
    const auto point = *rx.results[0].lastPoint;
    EXPECT_NEAR(point[0], 2 * (1 + stand.DeviceError()), 2 * kReadingNoise * 1.01);
    // No time has passed since the reply, so the noise is the same and the two points must match
    // exactly.
    EXPECT_EQ(point, meter.LastPoint());
    const double area = 3.14159265358979 * 0.2 * 0.2 / 4;
    // The pipe is 0.2 m wide, which gives an area of about 0.0314 m²; 2 m/s through it are about
    // 226 m³ in an hour.
    EXPECT_NEAR(meter.FlowRate(), point[0] * area * 3600, 1e-3 * meter.FlowRate())
        << "the flows follow the line too";

    stand.Command("flow 12");
    // The command reaches the meter without a new request, because the sensor looks at the stand
    // when it is asked.
    EXPECT_NEAR(meter.LastPoint()[0], 12 * (1 + stand.DeviceError()), 12 * kReadingNoise * 1.01);
    EXPECT_LT(meter.LastPoint()[1], point[1]);
}

// A coefficient written to a meter scales its reading; the sensor on the line is the same.
TEST(StandSensorReading, AWrittenSpeedCoefficientScalesTheReading) {
    Stand stand(Stepped());
    stand.Command("next");
    for (const auto& [role, bank] : {std::pair{StandRole::Device, DeviceBank()},
                                     std::pair{StandRole::Reference, ReferenceBank()}}) {
        const StandSensor sensor(stand, role, 3);
        // Changes a copy, so both readings come from banks that differ in the coefficient alone.
        // Time stands still between them, so the noise is the same in both and drops out of the
        // ratio of 1.05.
        RegisterBank written = bank;
        written.speedCoefficient = bank.speedCoefficient * 1.05f;
        const double before = sensor.Speed(bank);
        const double after = sensor.Speed(written);
        EXPECT_NEAR(after / before,
                    static_cast<double>(written.speedCoefficient) /
                        static_cast<double>(bank.speedCoefficient),
                    1e-6);
    }
    const StandSensor reference(stand, StandRole::Reference, 1);
    // With the bank's coefficient unchanged the scaling is 1, which leaves the line's speed and
    // its noise.
    EXPECT_NEAR(reference.Speed(ReferenceBank()), 2, 2 * kReadingNoise * 1.0001)
        << "its own coefficient: the line's speed";
}

TEST(StandSensorReading, AWrittenParameterMovesTheSensorTemperature) {
    Stand stand;
    RegisterBank bank = DeviceBank();
    const StandSensor device(stand, StandRole::Device, 0);
    // The stand doesn't move between the two points, so the written coefficient is what changes
    // the temperature. The curve has to be worked out for the bank as it is now, not kept from the
    // first call.
    const float before = device.Point(bank)[3];
    bank.speedCoefficient = 1.1f;  // the model now reads 10 % more at the same temperature
    const float after = device.Point(bank)[3];
    EXPECT_GT(after, before) << "a hotter sensor makes up for it";
}

}  // namespace
}  // namespace deln::sim
