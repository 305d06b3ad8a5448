/*
 * Pins down how replies from two meters, the device and the reference, become calibration points.
 * A capture raises a pending flag on both meters; each reply then writes its values into the
 * shared CalPoints at an offset given by that meter's own count. A reply that finds its flag
 * raised also lowers it, advances the count and returns a chart point and a progress caption,
 * while a plain polling reply returns just the texts. The caption and the capture guard follow the
 * device count, even when the reference has run ahead. Store holds the points and both meters'
 * state, so most tests drive the functions through it.
 */
#include "calib/points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace deln {
namespace {

const std::string kComma = ",";

// Points and per-meter state for one calibration, starting with zeroed points. Replies go through
// the two helpers, which fix the comma as separator.
struct Store {
    CalPoints points{};
    DeviceData device;
    DeviceData reference;

    PointOutcome Device(const LastPoint& reply) {
        return AcceptDevicePoint(points, device, reply, kComma);
    }
    PointOutcome Reference(const LastPoint& reply) {
        // The device state goes in as well because the progress returned for a reference capture
        // is worked out from the device count.
        return AcceptReferencePoint(points, reference, device, reply, kComma);
    }
    // One capture answered by both meters, reference first as often happens on the wire.
    void CaptureBoth(const LastPoint& ref, const LastPoint& dev) {
        // Both flags go up before either reply: a reply that finds its flag down fills slots but
        // adds no point.
        MarkCapturePending(device, reference);
        Reference(ref);
        Device(dev);
    }
};

// Distinct values per point so that a value in a wrong slot shows up.
LastPoint DeviceReply(int k) {
    // Keep k below 10. The bases are ten apart, so DeviceReply(10) would give 20 as its first
    // value, the same as the second value of DeviceReply(0).
    return {10.0F + k, 20.0F + k, 30.0F + k, 40.0F + k};
}
LastPoint ReferenceReply(int k) {
    return {50.0F + k, 60.0F + k, 70.0F + k, 80.0F + k};
}

TEST(PointStore, CaptionAndAnalysisItemAfterEachCapture) {
    struct Case {
        int captures;
        const char* caption;
        bool analysis;
    };
    const Case cases[] = {
        {1, "Считать точку 2 из 5", false}, {2, "Считать точку 3 из 5", false},
        {3, "Считать точку 4 из 5", false}, {4, "Считать точку 5 из 5", false},
        {5, "Все точки сняты", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captures);
        // A new store for each row, so that row n makes exactly n captures from a count of zero.
        Store s;
        PointOutcome last;
        for (int k = 0; k < c.captures; ++k) {
            MarkCapturePending(s.device, s.reference);
            s.Reference(ReferenceReply(k));
            // The device replies last, so the outcome kept here already counts the capture just
            // made; after one capture the caption names point 2.
            last = s.Device(DeviceReply(k));
        }
        ASSERT_TRUE(last.progress);
        EXPECT_EQ(*last.progress, (Progress{c.caption, c.analysis}));
        EXPECT_EQ(s.device.pointCount, c.captures);
        EXPECT_EQ(s.reference.pointCount, c.captures);
    }
}

TEST(PointStore, ProgressFollowsTheDeviceCountOnly) {
    struct Case {
        std::int32_t count;
        const char* caption;
        bool analysis;
    };
    // The caption shows count + 1, so 4 gives point 5 of 5. The counts outside 0 to 4, including
    // -1, read as complete.
    const Case cases[] = {
        {0, "Считать точку 1 из 5", false}, {4, "Считать точку 5 из 5", false},
        {5, "Все точки сняты", true},       {6, "Все точки сняты", true},
        {-1, "Все точки сняты", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressFor(c.count), (Progress{c.caption, c.analysis})) << c.count;
    }
}

TEST(PointStore, ReferenceCaptureShowsTheDeviceProgress) {
    Store s;
    for (int k = 0; k < 3; ++k) {
        MarkCapturePending(s.device, s.reference);
        if (k < 2) {
            s.Device(DeviceReply(k));
        }
        // This matters in the third round alone; in the first two the device reply has already
        // lowered the flag.
        s.device.capturePending = false;  // the device missed the third capture
        const PointOutcome out = s.Reference(ReferenceReply(k));
        if (k == 2) {
            ASSERT_TRUE(out.progress);
            // The device has 2 points and the reference 3. A caption taken from the reference
            // count would name point 4 instead.
            EXPECT_EQ(out.progress->caption, "Считать точку 3 из 5");
            EXPECT_FALSE(out.progress->analysisEnabled);
        }
    }
    EXPECT_EQ(s.device.pointCount, 2);
    EXPECT_EQ(s.reference.pointCount, 3);
}

TEST(PointStore, DeviceReplyWithAndWithoutCapture) {
    const LastPoint reply = {1.5F, 5.75F, 0.0F, 25.75F};

    Store captured;
    captured.device.capturePending = true;
    const PointOutcome out = captured.Device(reply);
    EXPECT_EQ(out.speedText, "1,5");
    EXPECT_EQ(out.overheatText, "5,75");
    ASSERT_TRUE(out.added);
    // The device point pairs the fourth reply value, 25.75, with the first, 1.5; the reference
    // point further down pairs the second value with the first.
    EXPECT_EQ(*out.added, (ChartPoint{2, 25.75, 1.5, 0x000000}));
    EXPECT_EQ(out.progress, (Progress{"Считать точку 2 из 5", false}));
    EXPECT_EQ(captured.device.pointCount, 1);
    EXPECT_FALSE(captured.device.capturePending);

    Store polled;
    const PointOutcome plain = polled.Device(reply);
    EXPECT_EQ(plain.speedText, "1,5");
    EXPECT_EQ(plain.overheatText, "5,75");
    EXPECT_FALSE(plain.added);
    EXPECT_FALSE(plain.progress);
    EXPECT_EQ(polled.device.pointCount, 0);

    // Both write the same slots of point 0 and nothing else.
    CalPoints want{};
    // Slots 12, 17, 24 and 29 each start a group of five indexed by the device count, here 0,
    // while 22 is a single slot that each reply overwrites. The first reply value lands in two
    // groups, 12 and 24, and the second in both 22 and 29.
    want[12] = 1.5F;
    want[17] = 25.75F;
    want[22] = 5.75F;
    want[24] = 1.5F;
    want[29] = 5.75F;
    EXPECT_EQ(captured.points, want);
    EXPECT_EQ(polled.points, want);
}

TEST(PointStore, ReferenceReplyWithAndWithoutCapture) {
    const LastPoint reply = {0.33F, 6.08F, 20.0F, 19.5F};

    Store captured;
    captured.reference.capturePending = true;
    const PointOutcome out = captured.Reference(reply);
    // Fifteen significant digits are shown, enough to expose that 0.33F is not exactly 0.33.
    EXPECT_EQ(out.speedText, "0,330000013113022");  // the float widened exactly
    EXPECT_EQ(out.overheatText, "6,07999992370605");
    ASSERT_TRUE(out.added);
    // The double literal 6.08 is a different number from 6.08F, so the expected values are widened
    // from float just as the reply is.
    EXPECT_EQ(*out.added,
              (ChartPoint{1, static_cast<double>(6.08F), static_cast<double>(0.33F), 0x0000FF}));
    // The reference now has one point but the device has none, so the caption still asks for point
    // 1.
    EXPECT_EQ(out.progress, (Progress{"Считать точку 1 из 5", false}));
    EXPECT_EQ(captured.reference.pointCount, 1);
    EXPECT_EQ(captured.device.pointCount, 0);

    Store polled;
    const PointOutcome plain = polled.Reference(reply);
    EXPECT_FALSE(plain.added);
    EXPECT_FALSE(plain.progress);
    EXPECT_EQ(polled.reference.pointCount, 0);

    CalPoints want{};
    // Reference values use two groups of five, starting at 0 and 5 and indexed by the reference
    // count; 10 and 11 are single slots for the third and fourth reply values.
    want[0] = 0.33F;
    want[5] = 6.08F;
    want[10] = 20.0F;
    want[11] = 19.5F;
    EXPECT_EQ(captured.points, want);
    EXPECT_EQ(polled.points, want);
}

TEST(PointStore, PollingRepliesFillTheNextSlotAndLeaveCapturedPoints) {
    Store s;
    s.CaptureBoth(ReferenceReply(0), DeviceReply(0));
    s.CaptureBoth(ReferenceReply(1), DeviceReply(1));
    const CalPoints afterCaptures = s.points;

    s.Device({7.0F, 8.0F, 9.0F, 6.0F});
    s.Reference({1.0F, 2.0F, 3.0F, 4.0F});

    CalPoints want = afterCaptures;
    // Two captures leave both counts at 2, so polling writes at offset 2, which the next capture
    // will overwrite. Slots 22, 10 and 11 take no offset. The device's third value, 9, is stored
    // nowhere.
    want[12 + 2] = 7.0F;
    want[17 + 2] = 6.0F;
    want[22] = 8.0F;
    want[24 + 2] = 7.0F;
    want[29 + 2] = 8.0F;
    want[2] = 1.0F;
    want[5 + 2] = 2.0F;
    want[10] = 3.0F;
    want[11] = 4.0F;
    EXPECT_EQ(s.points, want);
    EXPECT_EQ(s.device.pointCount, 2);
    EXPECT_EQ(s.reference.pointCount, 2);
}

// Counts without a slot: after the fifth point, and a reference that ran ahead, also far enough
// for 17 + count to lie past the store.
TEST(PointStore, CountsWithoutASlotWriteNoPerPointValue) {
    struct Case {
        std::int32_t count;
        bool capture;
    };
    // Count 5 is the first without a slot: 12 + 5 is 17, where the next group begins, so an
    // unguarded write would damage another point's value.
    const Case cases[] = {{5, false}, {5, true},    {6, true},  {17, false},
                          {18, true}, {1000, true}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.capture ? " capturing" : " polling"));
        Store s;
        // No reply below contains -1, so a write to any slot shows up against this background.
        s.points.fill(-1.0F);
        s.device.pointCount = c.count;
        s.reference.pointCount = c.count;
        s.device.capturePending = c.capture;
        s.reference.capturePending = c.capture;

        const PointOutcome dev = s.Device({2.5F, 3.5F, 4.5F, 26.5F});
        const PointOutcome ref = s.Reference({0.5F, 5.5F, 21.5F, 22.5F});

        CalPoints want;
        want.fill(-1.0F);
        want[22] = 3.5F;  // the latest device overheat and reference temperatures have no group
        want[10] = 21.5F;
        want[11] = 22.5F;
        EXPECT_EQ(s.points, want);
        EXPECT_EQ(dev.speedText, "2,5");
        EXPECT_EQ(dev.overheatText, "3,5");
        EXPECT_EQ(ref.speedText, "0,5");
        EXPECT_EQ(ref.overheatText, "5,5");

        if (c.capture) {
            // The capture still closes, plotted from the reply itself.
            EXPECT_EQ(dev.added, (ChartPoint{2, 26.5, 2.5, 0x000000}));
            EXPECT_EQ(ref.added, (ChartPoint{1, 5.5, 0.5, 0x0000FF}));
            EXPECT_EQ(s.device.pointCount, c.count + 1);
            EXPECT_EQ(s.reference.pointCount, c.count + 1);
            EXPECT_EQ(dev.progress, (Progress{"Все точки сняты", true}));
        } else {
            EXPECT_FALSE(dev.added);
            EXPECT_FALSE(ref.added);
            EXPECT_EQ(s.device.pointCount, c.count);
        }
    }
}

TEST(PointStore, AReferenceAheadOfTheDeviceKeepsItsOwnPoints) {
    Store s;
    for (int k = 0; k < 7; ++k) {
        MarkCapturePending(s.device, s.reference);
        s.Reference(ReferenceReply(k));
        if (k < 3) {
            s.Device(DeviceReply(k));
        }
    }
    // The device flag is still up here, since its replies stopped after the third round while the
    // marks went on.
    EXPECT_EQ(s.device.pointCount, 3);
    EXPECT_EQ(s.reference.pointCount, 7);
    // The sixth and seventh replies must not spill over: an unguarded write for k = 5 would put 55
    // into slot 5, which holds 60.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(s.points[static_cast<std::size_t>(k)], 50.0F + k) << k;
        EXPECT_EQ(s.points[static_cast<std::size_t>(5 + k)], 60.0F + k) << k;
    }
    EXPECT_EQ(s.points[10], 76.0F);  // the latest reply's temperature
}

TEST(PointStore, ResetClearsCountsAndFlagsAndKeepsThePoints) {
    Store s;
    s.CaptureBoth(ReferenceReply(0), DeviceReply(0));
    s.CaptureBoth(ReferenceReply(1), DeviceReply(1));
    MarkCapturePending(s.device, s.reference);  // a capture left open by a silent meter
    const CalPoints before = s.points;

    EXPECT_EQ(ResetCalibration(s.device, s.reference), (Progress{"Считать точку 1 из 5", false}));
    EXPECT_EQ(s.device.pointCount, 0);
    EXPECT_EQ(s.reference.pointCount, 0);
    EXPECT_FALSE(s.device.capturePending);
    EXPECT_FALSE(s.reference.capturePending);
    // Reset leaves the old values in place; with the counts back at 0, new replies write over them
    // from the first slot of each group.
    EXPECT_EQ(s.points, before);

    // The next poll reply is no point of a new calibration.
    EXPECT_FALSE(s.Device(DeviceReply(5)).added);
    EXPECT_FALSE(s.Reference(ReferenceReply(5)).added);
}

TEST(PointStore, CaptureGuardStopsAfterFiveDevicePoints) {
    struct Case {
        std::int32_t deviceCount;
        std::int32_t referenceCount;
        std::optional<std::string> refusal;
    };
    // The guard looks at the device count alone, so 4 with 9 passes and 5 with 0 is refused. An
    // empty optional means the capture may go ahead.
    const Case cases[] = {
        {0, 0, std::nullopt},      {4, 4, std::nullopt},      {4, 9, std::nullopt},
        {5, 5, "Все точки сняты"}, {5, 0, "Все точки сняты"}, {6, 6, "Все точки сняты"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.deviceCount << " device, " << c.referenceCount << " reference");
        Store s;
        s.device.pointCount = c.deviceCount;
        s.reference.pointCount = c.referenceCount;
        const std::optional<std::string> refusal = CaptureRefusal(s.device);
        EXPECT_EQ(refusal, c.refusal);
        // A capture the guard lets through goes on from each meter's own count, however far
        // the reference has run ahead or fallen behind.
        if (!refusal) {
            s.CaptureBoth(ReferenceReply(0), DeviceReply(0));
        }
        const int taken = refusal ? 0 : 1;
        EXPECT_EQ(s.device.pointCount, c.deviceCount + taken);
        // From 9 the reference goes on to 10 although its values no longer have a slot.
        EXPECT_EQ(s.reference.pointCount, c.referenceCount + taken);
    }
}

TEST(PointStore, MarkCapturePendingSetsBothFlags) {
    Store s;
    MarkCapturePending(s.device, s.reference);
    EXPECT_TRUE(s.device.capturePending);
    EXPECT_TRUE(s.reference.capturePending);
    // Each port's capture closes on its own reply.
    s.Reference(ReferenceReply(0));
    EXPECT_FALSE(s.reference.capturePending);
    EXPECT_TRUE(s.device.capturePending);
}

TEST(PointStore, TextsUseTheCallersSeparator) {
    CalPoints points{};
    DeviceData device;
    // Called directly because Store always passes a comma. The 2.0F also shows that whole values
    // get no separator or trailing zeros.
    const PointOutcome out = AcceptDevicePoint(points, device, {0.1F, 2.0F, 0, 0}, ".");
    EXPECT_EQ(out.speedText, "0.100000001490116");
    EXPECT_EQ(out.overheatText, "2");
}

}  // namespace
}  // namespace deln
