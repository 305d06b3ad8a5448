#include "calib/capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "link/errors.h"

namespace deln {
namespace {

// Each field: what it takes, and that what it refuses is refused with its own message.
TEST(CaptureConditions, Fields) {
    EXPECT_EQ(ParseSettlingTime("0", ","), 0);
    EXPECT_EQ(ParseSettlingTime(" 10 ", ","), 10);
    EXPECT_EQ(ParseSettlingTime("60", ","), 60);
    EXPECT_EQ(ParseSettlingTolerance("0,5", ","), 0.5);
    EXPECT_EQ(ParseSettlingTolerance("100", ","), 100);
    EXPECT_EQ(ParseReadings("1"), 1);
    EXPECT_EQ(ParseReadings("100"), 100);
    EXPECT_EQ(ParseReferenceError("0,25", ","), 0.25);
    EXPECT_EQ(ParseReferenceError("", ","), std::nullopt);  // not stated

    struct Refused {
        std::function<void()> parse;
        const char* message;
        const char* what;
    };
    const Refused refused[] = {
        {[] { ParseSettlingTime("abc", ","); }, capture_text::kSettlingTimeMessage, "letters"},
        {[] { ParseSettlingTime("-1", ","); }, capture_text::kSettlingTimeMessage, "negative"},
        {[] { ParseSettlingTime("61", ","); }, capture_text::kSettlingTimeMessage, "past the wait"},
        {[] { ParseSettlingTime("", ","); }, capture_text::kSettlingTimeMessage, "empty"},
        {[] { ParseSettlingTolerance("0", ","); }, capture_text::kSettlingToleranceMessage, "0"},
        {[] { ParseSettlingTolerance("-0,5", ","); }, capture_text::kSettlingToleranceMessage,
         "negative"},
        {[] { ParseSettlingTolerance("1.5", ","); }, capture_text::kSettlingToleranceMessage,
         "the wrong separator"},
        {[] { ParseReadings("0"); }, capture_text::kReadingsMessage, "0"},
        {[] { ParseReadings("101"); }, capture_text::kReadingsMessage, "over 100"},
        {[] { ParseReadings("2,5"); }, capture_text::kReadingsMessage, "a fraction"},
        {[] { ParseReadings("пять"); }, capture_text::kReadingsMessage, "letters"},
        {[] { ParseReferenceError("0", ","); }, capture_text::kReferenceErrorMessage, "0"},
        {[] { ParseReferenceError("-0,1", ","); }, capture_text::kReferenceErrorMessage,
         "negative"},
    };
    for (const Refused& r : refused) {
        try {
            r.parse();
            ADD_FAILURE() << r.what << " accepted";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), r.message) << r.what;
        }
    }
}

TEST(SpeedHistory, SettlingAndItsText) {
    SpeedHistory history;
    EXPECT_EQ(SettlingText(history.Over(10, 1), 10, ","), MarkedText{});
    for (int s = 0; s <= 10; ++s) {
        history.Add(s, 5 + 0.0065 * s);  // 1,3 % over ten seconds
    }
    const Settling ramp = history.Over(10, 1);
    EXPECT_FALSE(ramp.settled);
    EXPECT_EQ(SettlingText(ramp, 10, ",").Compose(), "Поток не установился: разброс 1,3 % за 10 с");
    EXPECT_EQ(SettlingText(history.Over(10, 2), 10, ",").Compose(), "Поток установился");
    EXPECT_EQ(SettlingText(ramp, 0, ","), MarkedText{});  // no settling time: nothing to say
    // Steady but not yet for the whole window: the time so far says why.
    SpeedHistory young;
    young.Add(0, 5);
    young.Add(2, 5);
    EXPECT_EQ(SettlingText(young.Over(10, 1), 10, ",").Compose(),
              "Поток не установился: разброс 0 % за 2 с");
    // A minute and more later the ramp has gone from the history.
    for (int s = 11; s <= 80; ++s) {
        history.Add(s, 5.2);
    }
    EXPECT_TRUE(history.Over(60, 0.1).settled);
    // A clock that went back starts over rather than mixing two times.
    history.Add(3, 9);
    EXPECT_FALSE(history.Over(2, 1).settled);
}

LastPoint Reply(float speed, float overheat) {
    return {speed, overheat, 20, 20 + overheat};
}

// Three readings of each meter, no settling: the point is their mean, with their spread.
TEST(PointCapture, MeanOfRepeatedReadings) {
    CaptureConditions conditions;
    conditions.readings = 3;
    PointCapture capture(conditions, 0);
    SpeedHistory history;
    EXPECT_EQ(capture.CurrentPhase(), PointCapture::Phase::kCollecting);
    const float reference[] = {4.9F, 5.0F, 5.1F};
    const float device[] = {5.0F, 5.2F, 5.4F};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(capture.Status(i).Compose(), "Отсчёт " + std::to_string(i + 1) + " из 3");
        history.Add(i, reference[i]);
        capture.Reference(i, Reply(reference[i], 2), history);
        EXPECT_FALSE(capture.Taken()) << i;  // the device's reading of this second is still due
        capture.Device(i, Reply(device[i], 3.0F + static_cast<float>(i)));
    }
    ASSERT_EQ(capture.CurrentPhase(), PointCapture::Phase::kDone);
    const CapturedPoint p = *capture.Taken();
    EXPECT_FLOAT_EQ(p.reference[0], 5.0F);
    EXPECT_FLOAT_EQ(p.device[0], 5.2F);
    EXPECT_FLOAT_EQ(p.device[1], 4.0F);  // the overheat averaged too
    EXPECT_EQ(p.referenceSpeed.count, 3);
    EXPECT_NEAR(p.referenceSpeed.deviation, 0.1, 1e-6);
    EXPECT_NEAR(p.deviceSpeed.deviation, 0.2, 1e-6);
    // Replies after the point is taken change nothing.
    capture.Device(3, Reply(50, 3));
    EXPECT_FLOAT_EQ(capture.Taken()->device[0], 5.2F);
}

// A ramp, then a steady flow: the capture waits, then takes the first reading of the settled
// flow. Readings of the device while it waits are not part of the point.
TEST(PointCapture, WaitsForTheFlowToSettle) {
    CaptureConditions conditions;
    conditions.settlingTime = 5;
    conditions.settlingTolerance = 0.5;
    SpeedHistory history;
    PointCapture capture(conditions, 0);
    int settledAt = -1;
    for (int s = 0; s <= 20 && !capture.Taken(); ++s) {
        const float speed = s < 6 ? 2.0F + static_cast<float>(s) : 8.0F;  // steady from 6 s on
        history.Add(s, speed);
        if (capture.CurrentPhase() == PointCapture::Phase::kSettling) {
            EXPECT_EQ(capture.Status(s).Compose(),
                      "Ожидание установления потока: " + std::to_string(s) +
                          " с из 60 (Esc — отказаться)");
        }
        capture.Reference(s, Reply(speed, 2), history);
        if (capture.CurrentPhase() == PointCapture::Phase::kCollecting && settledAt < 0) {
            settledAt = s;
        }
        capture.Device(s, Reply(speed * 1.01F, 2));
    }
    EXPECT_EQ(settledAt, 11);  // the window from 6 s to 11 s holds only 8 m/s
    ASSERT_TRUE(capture.Taken());
    EXPECT_FLOAT_EQ(capture.Taken()->reference[0], 8.0F);
    EXPECT_FLOAT_EQ(capture.Taken()->device[0], 8.08F);
}

TEST(PointCapture, GivesUpAfterAMinute) {
    CaptureConditions conditions;
    conditions.settlingTime = 10;
    conditions.settlingTolerance = 0.1;
    SpeedHistory history;
    PointCapture capture(conditions, 100);
    for (int s = 100; s < 160; ++s) {
        history.Add(s, (s % 2) != 0 ? 5.0 : 5.1);  // 2 % back and forth
        capture.Reference(s, Reply(5, 2), history);
    }
    EXPECT_EQ(capture.CurrentPhase(), PointCapture::Phase::kSettling);
    capture.Tick(160);  // no reply needed to give up
    EXPECT_EQ(capture.CurrentPhase(), PointCapture::Phase::kGaveUp);
    EXPECT_EQ(capture.Status(160).Compose(), "Точка не снята: поток не установился за 60 с");
    EXPECT_FALSE(capture.Taken());
    EXPECT_NE(capture.CurrentSettling().spread, std::nullopt);
}

// A meter that stops answering while the readings are collected: the capture gives up once no
// reading of the lagging meter has come for a while, and says why.
TEST(PointCapture, GivesUpWhenAMeterFallsSilent) {
    CaptureConditions conditions;
    conditions.readings = 3;
    SpeedHistory history;
    PointCapture capture(conditions, 0);
    for (int s = 0; s < 12; ++s) {
        history.Add(s, 5);
        capture.Reference(s, Reply(5, 2), history);  // the device never answers
        capture.Tick(s);
    }
    EXPECT_EQ(capture.CurrentPhase(), PointCapture::Phase::kGaveUp);
    EXPECT_EQ(capture.Status(12).Compose(), "Точка не снята: приборы перестали отвечать");

    // Slow but answering meters are waited for.
    PointCapture slow(conditions, 0);
    for (int s = 0; s < 3; ++s) {
        slow.Reference(s * 8, Reply(5, 2), history);
        slow.Device(s * 8 + 1, Reply(5, 2));
        slow.Tick(s * 8 + 7);
    }
    EXPECT_EQ(slow.CurrentPhase(), PointCapture::Phase::kDone);
}

}  // namespace
}  // namespace deln
