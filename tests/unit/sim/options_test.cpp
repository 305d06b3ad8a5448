/*
 * Checks how ParseOptions turns a list of command-line arguments into either a filled SimOptions
 * or a message saying why the list is refused. The tests go through the Parse helper and look at
 * both halves of its result: `options` holds a value when the list was accepted, and `error`
 * carries the reason when it was not. Accepted lists are compared field by field with the expected
 * settings, while refused ones come in tables that run from exact messages to the bare fact that
 * there is one. The settings of the stand sit in a nested optional part that is filled when
 * --stand is given.
 */
#include "sim/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace deln::sim {
namespace {

// Lets a test write its arguments as a braced list. The list starts with the first option, without
// a program name. The views point at string literals, which live as long as the program, so
// nothing in the result can outlive its text.
ParsedOptions Parse(std::vector<std::string_view> args) {
    return ParseOptions(args);
}

TEST(SimOptions, DefaultsServeOneHonestMeter) {
    const auto parsed = Parse({});
    // ASSERT rather than EXPECT, because the next line dereferences the optional: a refused list
    // has to end the test here.
    ASSERT_TRUE(parsed.options);
    const SimOptions& o = *parsed.options;
    EXPECT_EQ(o.deviceNumbers, std::vector<std::uint8_t>{1});
    EXPECT_FALSE(o.reference);
    EXPECT_FALSE(o.stand);
    EXPECT_EQ(o.faults.badChecksumShare, 0);
    EXPECT_FALSE(o.faults.noise);
    // Zero stands for "not split". It can't be asked for by hand, since `--split 0` is among the
    // refused lists below.
    EXPECT_EQ(o.faults.splitSize, 0u);
    EXPECT_FALSE(o.faults.silent);
    // As with the split size, 0 means that no rate was given; `--baud 0` is refused.
    EXPECT_EQ(o.baud, 0u);
    EXPECT_EQ(o.writeEcho, WriteEcho::All);
    EXPECT_TRUE(o.trace.empty());
    EXPECT_FALSE(o.help);
}

TEST(SimOptions, EveryOptionIsTaken) {
    // Mixes the two spellings of a value, `--name value` and `--name=value`, so both are covered
    // along with the bare flags.
    const auto parsed =
        Parse({"--device-number", "7", "--reference", "--bad-checksum", "0.25", "--noise",
               "--split=3", "--silent", "--baud", "4800", "--seed", "99", "--trace", "/tmp/rx.txt",
               "--reference-trace=/tmp/ref.txt", "--refusals", "/tmp/refused.txt"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const SimOptions& o = *parsed.options;
    EXPECT_EQ(o.deviceNumbers, std::vector<std::uint8_t>{7});
    EXPECT_TRUE(o.reference);
    // A share between 0 and 1, taken as written, unlike --reading-noise, which is given in
    // percent. 0.25 has an exact binary form, so plain equality holds.
    EXPECT_EQ(o.faults.badChecksumShare, 0.25);
    EXPECT_TRUE(o.faults.noise);
    EXPECT_EQ(o.faults.splitSize, 3u);
    EXPECT_TRUE(o.faults.silent);
    EXPECT_EQ(o.baud, 4800u);
    EXPECT_EQ(o.faults.seed, 99u);
    EXPECT_EQ(o.trace, "/tmp/rx.txt");
    EXPECT_EQ(o.referenceTrace, "/tmp/ref.txt");
    EXPECT_EQ(o.refusals, "/tmp/refused.txt");
}

TEST(SimOptions, SeveralDeviceNumbers) {
    const auto parsed = Parse({"--device-number=1,7,12"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    // The parentheses around the vector keep the preprocessor from splitting the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(parsed.options->deviceNumbers, (std::vector<std::uint8_t>{1, 7, 12}));
}

TEST(SimOptions, StandWithItsDefaults) {
    // One --seed serves two users: the faults, as checked above, and the noise of the stand.
    const auto parsed = Parse({"--stand", "--seed", "42"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    ASSERT_TRUE(parsed.options->stand);
    const StandOptions& s = *parsed.options->stand;
    EXPECT_EQ(s.stations, (std::vector<double>{0.5, 2, 5, 12, 24}));
    EXPECT_EQ(s.dwell, 20);
    // An empty list means that no errors were given; the Stand then works out a curve from its
    // stations.
    EXPECT_TRUE(s.deviceErrors.empty()) << "the default curve";
    EXPECT_EQ(s.seed, 42u) << "the noise follows --seed";
    EXPECT_EQ(s.ramp, 3);
    EXPECT_EQ(s.readingNoise, kReadingNoise);
}

TEST(SimOptions, StandStationsDwellAndDeviceError) {
    // --stand comes last on purpose: the options that depend on it can't be refused when they are
    // met, but only once the whole list has been read. Three stations go with three errors, since
    // the two counts have to match.
    const auto parsed =
        Parse({"--dwell", "2.5", "--stations=1,3.5,30", "--device-error", "2,-0.5,-1", "--stand"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    ASSERT_TRUE(parsed.options->stand);
    const StandOptions& s = *parsed.options->stand;
    EXPECT_EQ(s.stations, (std::vector<double>{1, 3.5, 30}));
    EXPECT_EQ(s.dwell, 2.5);
    EXPECT_EQ(s.deviceErrors, (std::vector<double>{2, -0.5, -1}));
}

// One accepted argument list with the ramp, reading noise and fault flag it should give. A value
// the list doesn't mention is expected at its default.
struct RampAndNoise {
    std::vector<std::string_view> args;
    double ramp;          // seconds
    double readingNoise;  // share
    bool strayBytes;      // --noise, the fault
};

class StandRampAndNoise : public ::testing::TestWithParam<RampAndNoise> {};

// The ramp is passed through as typed and can be compared exactly. The reading noise is converted
// from percent to a share, so its comparison allows for rounding.
TEST_P(StandRampAndNoise, AreTaken) {
    const auto parsed = Parse(GetParam().args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    ASSERT_TRUE(parsed.options->stand);
    EXPECT_EQ(parsed.options->stand->ramp, GetParam().ramp);
    EXPECT_DOUBLE_EQ(parsed.options->stand->readingNoise, GetParam().readingNoise);
    EXPECT_EQ(parsed.options->faults.noise, GetParam().strayBytes);
}

// The percentages become shares: 1.5 gives 0.015 and 5, the largest accepted, gives 0.05. Where no
// ramp is given, 3 seconds are expected. Both ends of the ramp's range, 0 and 600, are taken. The
// last row sets --noise beside --reading-noise to show that the two names are not confused: one
// switches a fault on, the other sets a size.
INSTANTIATE_TEST_SUITE_P(
    SimOptions, StandRampAndNoise,
    ::testing::Values(RampAndNoise{{"--stand", "--ramp", "0"}, 0, kReadingNoise, false},
                      RampAndNoise{{"--stand", "--ramp=7.5"}, 7.5, kReadingNoise, false},
                      RampAndNoise{{"--ramp", "600", "--stand"}, 600, kReadingNoise, false},
                      RampAndNoise{{"--stand", "--reading-noise", "0"}, 3, 0, false},
                      RampAndNoise{{"--stand", "--reading-noise=1.5"}, 3, 0.015, false},
                      RampAndNoise{{"--stand", "--reading-noise", "5"}, 3, 0.05, false},
                      RampAndNoise{
                          {"--reading-noise", "0.5", "--noise", "--stand", "--ramp", "0.25"},
                          0.25,
                          0.005,
                          true}));

struct RefusedStandOption {
    std::vector<std::string_view> args;
    const char* says;  // a part of the message
};

class RefusedRampAndNoise : public ::testing::TestWithParam<RefusedStandOption> {};

// Looks for a part of the message, so its wording around that part may change without breaking the
// test. The whole message is printed on failure.
TEST_P(RefusedRampAndNoise, SayWhy) {
    const auto parsed = Parse(GetParam().args);
    EXPECT_FALSE(parsed.options);
    EXPECT_NE(parsed.error.find(GetParam().says), std::string::npos) << parsed.error;
}

// Two kinds of refusal are kept apart. Text that isn't wholly a number, such as "3s", "0.2%" or
// nothing at all, is told that a number or percentage is needed. Text that does read as a number,
// "inf" and "nan" included, fails on the range instead. NaN deserves its own rows because it
// compares false with both limits, so a check written as "below 0 or above 600" would let it
// through.
INSTANTIATE_TEST_SUITE_P(
    SimOptions, RefusedRampAndNoise,
    ::testing::Values(
        RefusedStandOption{{"--ramp", "3"}, "need --stand"},
        RefusedStandOption{{"--reading-noise", "1"}, "need --stand"},
        RefusedStandOption{{"--stand", "--ramp"}, "--ramp needs a number"},
        RefusedStandOption{{"--stand", "--ramp", "3s"}, "--ramp needs a number"},
        RefusedStandOption{{"--stand", "--ramp", "-1"}, "the ramp must be from 0 to 600"},
        RefusedStandOption{{"--stand", "--ramp", "600.5"}, "the ramp must be from 0 to 600"},
        RefusedStandOption{{"--stand", "--ramp", "inf"}, "the ramp must be from 0 to 600"},
        RefusedStandOption{{"--stand", "--ramp=nan"}, "the ramp must be from 0 to 600"},
        RefusedStandOption{{"--stand", "--reading-noise="}, "--reading-noise needs a percentage"},
        RefusedStandOption{{"--stand", "--reading-noise", "0.2%"},
                           "--reading-noise needs a percentage"},
        RefusedStandOption{{"--stand", "--reading-noise", "-0.1"},
                           "reading noise must be from 0 to 5"},
        RefusedStandOption{{"--stand", "--reading-noise", "5.01"},
                           "reading noise must be from 0 to 5"},
        RefusedStandOption{{"--stand", "--reading-noise", "nan"},
                           "reading noise must be from 0 to 5"},
        RefusedStandOption{{"--stand", "--noise=0.5"}, "unknown option: --noise=0.5"}));

struct WriteEchoArgs {
    std::vector<std::string_view> args;
    WriteEcho echo;
};

class WriteEchoTaken : public ::testing::TestWithParam<WriteEchoArgs> {};

TEST_P(WriteEchoTaken, AsNamed) {
    const auto parsed = Parse(GetParam().args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->writeEcho, GetParam().echo);
}

// The last row gives the option twice: the later value wins, and the repetition is no error.
INSTANTIATE_TEST_SUITE_P(
    SimOptions, WriteEchoTaken,
    ::testing::Values(
        WriteEchoArgs{{"--write-echo", "all"}, WriteEcho::All},
        WriteEchoArgs{{"--write-echo", "none"}, WriteEcho::None},
        WriteEchoArgs{{"--write-echo=none"}, WriteEcho::None},
        WriteEchoArgs{{"--write-echo", "no-closing"}, WriteEcho::NoClosing},
        WriteEchoArgs{{"--reference", "--write-echo=no-closing", "--silent"}, WriteEcho::NoClosing},
        WriteEchoArgs{{"--write-echo", "none", "--write-echo", "all"}, WriteEcho::All}));

class WriteEchoRefused : public ::testing::TestWithParam<std::vector<std::string_view>> {};

// Compares the whole message, so a new value for the option means changing this text too.
TEST_P(WriteEchoRefused, NamesTheValuesItTakes) {
    const auto parsed = Parse(GetParam());
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, "--write-echo needs all, none or no-closing");
}

// The values are matched exactly: "None" fails on its capital letter, "no_closing" on its
// underscore, and a list such as "all,none" is not split.
INSTANTIATE_TEST_SUITE_P(
    SimOptions, WriteEchoRefused,
    ::testing::Values(std::vector<std::string_view>{"--write-echo"},
                      std::vector<std::string_view>{"--write-echo="},
                      std::vector<std::string_view>{"--write-echo", "None"},
                      std::vector<std::string_view>{"--write-echo", "some"},
                      std::vector<std::string_view>{"--write-echo", "no_closing"},
                      std::vector<std::string_view>{"--write-echo=all,none"},
                      std::vector<std::string_view>{"--write-echo", "--noise"}));

// Asking for help counts as a successful parse with the `help` flag set, not as an error. The
// searches in Usage() make sure that the options and the names of their values are described
// there.
TEST(SimOptions, HelpIsAsked) {
    const auto parsed = Parse({"--help"});
    ASSERT_TRUE(parsed.options);
    EXPECT_TRUE(parsed.options->help);
    EXPECT_NE(Usage().find("--bad-checksum"), std::string::npos);
    EXPECT_NE(Usage().find("--ramp SECONDS"), std::string::npos);
    EXPECT_NE(Usage().find("--reading-noise PERCENT"), std::string::npos);
    EXPECT_NE(Usage().find("--write-echo WHICH"), std::string::npos);
    EXPECT_NE(Usage().find("no-closing"), std::string::npos);
}

class BadOptions : public ::testing::TestWithParam<std::vector<std::string_view>> {};

// Asks merely that there is some reason; tables with exact wording are above. Put a new case here
// when its message doesn't matter.
TEST_P(BadOptions, AreRefusedWithAReason) {
    const auto parsed = Parse(GetParam());
    EXPECT_FALSE(parsed.options);
    EXPECT_FALSE(parsed.error.empty());
}

// Device numbers have to fit a byte, so 256 is refused rather than wrapped to 0, and a repeated
// number such as the 7 in "7,1,7" is refused too. Two errors without --stations fail because the
// default stand has five stations. In the row with "1,2" and "1,60" the counts do match, so there
// it is the size of 60 that is refused.
INSTANTIATE_TEST_SUITE_P(
    SimOptions, BadOptions,
    ::testing::Values(
        std::vector<std::string_view>{"--device-number", "256"},
        std::vector<std::string_view>{"--device-number", "-1"},
        std::vector<std::string_view>{"--device-number"},
        std::vector<std::string_view>{"--device-number", "1x"},
        std::vector<std::string_view>{"--device-number", "1,"},
        std::vector<std::string_view>{"--device-number", ",1"},
        std::vector<std::string_view>{"--device-number", "1,,7"},
        std::vector<std::string_view>{"--device-number", "1,256"},
        std::vector<std::string_view>{"--device-number", "7,1,7"},
        std::vector<std::string_view>{"--stations", "1,2"},
        std::vector<std::string_view>{"--dwell", "5"}, std::vector<std::string_view>{"--stand=yes"},
        std::vector<std::string_view>{"--stand", "--stations"},
        std::vector<std::string_view>{"--stand", "--stations", "0,5"},
        std::vector<std::string_view>{"--stand", "--stations", "5,101"},
        std::vector<std::string_view>{"--stand", "--stations", "5,nan"},
        std::vector<std::string_view>{"--stand", "--stations", "5;6"},
        std::vector<std::string_view>{"--stand", "--dwell", "0"},
        std::vector<std::string_view>{"--stand", "--dwell", "inf"},
        std::vector<std::string_view>{"--stand", "--dwell", "-3"},
        std::vector<std::string_view>{"--stand", "--device-error", "1,2"},
        std::vector<std::string_view>{"--stand", "--stations", "1,2", "--device-error", "1,60"},
        std::vector<std::string_view>{"--bad-checksum", "1.5"},
        std::vector<std::string_view>{"--bad-checksum", "nan"},
        std::vector<std::string_view>{"--bad-checksum", "-0.1"},
        std::vector<std::string_view>{"--split", "0"}, std::vector<std::string_view>{"--baud", "0"},
        std::vector<std::string_view>{"--baud", "fast"},
        std::vector<std::string_view>{"--seed", "--noise"},
        std::vector<std::string_view>{"--trace"}, std::vector<std::string_view>{"--trace="},
        std::vector<std::string_view>{"--refusals"}, std::vector<std::string_view>{"--noise=yes"},
        std::vector<std::string_view>{"--verbose"}, std::vector<std::string_view>{"device"}));

}  // namespace
}  // namespace deln::sim
