/*
 * Checks how captured points become table rows of nine text cells. CalibrationTableRow formats one
 * point whatever has been captured, and PointTable applies the two capture counts, the limit and
 * an optional Judgement to decide which cells are filled. A row comes in two forms: shown is
 * rounded for display, full keeps up to 15 significant digits. The measured values share one flat
 * CalPoints array, so a wrong slot would silently put another point's value in a row.
 * CalibrationTable must give the same shown texts as PointTable without a limit.
 */
#include "calib/table.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>

namespace deln {
namespace {

TEST(CalibrationTable, RowOfACapturedPoint) {
    CalPoints points{};
    points.fill(99.0F);  // neighbouring slots must not leak into the row
    // Literal indices pin the slot layout itself; tests that go through cal_slot would follow a
    // changed layout without noticing.
    points[2] = 13.39F;  // reference speed of point 3
    points[7] = 3.74F;
    points[14] = 11.2F;  // device speed
    points[19] = 23.5F;  // sensor temperature

    // Index 2 prints as point 3. The deviation is (11.2 - 13.39) / 13.39 = -16.36 %, within the
    // limit of 20. In the full form 13.39 shows the float's true value, 13,3900003433228, and the
    // empty seventh cell is U, which is not passed here.
    const PointRow row = CalibrationTableRow(points, 2, 2.868755578994751, 20.0F, ",");
    EXPECT_EQ(row.shown, (CalibrationRow{"3", "13,390", "3,74", "11,200", "23,50", "-16,36", "",
                                         "2,869", "годен"}));
    EXPECT_EQ(row.full,
              (CalibrationRow{"3", "13,3900003433228", "3,74000000953674", "11,1999998092651",
                              "23,5", "-16,3554927401456", "", "2,86875557899475", "годен"}));
}

// The verdict column: the deviation as shown against the limit, nothing without either.
TEST(CalibrationTable, VerdictColumn) {
    struct Case {
        float reference, device;
        std::optional<float> limit;
        const char* verdict;
    };
    // The rounded deviation is judged, so the verdict agrees with the number beside it: 0.1171875
    // / 8 is 1.46484 %, which shows as 1,46 and passes a limit of 1.46 although the exact value
    // lies above it. The sign does not matter. These speeds are exact in binary, so no float error
    // blurs the boundary.
    const Case cases[] = {
        {8, 8.1171875F, 1.46F, "годен"},  // +1,46
        {8, 7.8828125F, 1.46F, "годен"},  // −1,46
        {8, 7.8828125F, 1.45F, "не годен"},
        {8, 8.1171875F, std::nullopt, ""},
        {0, 8, 1.46F, ""},  // no deviation
    };
    for (const Case& c : cases) {
        CalPoints points{};
        points[cal_slot::RefSpeed(0)] = c.reference;
        points[cal_slot::DevSpeed(0)] = c.device;
        const PointRow row = CalibrationTableRow(points, 0, std::nullopt, c.limit, ",");
        EXPECT_EQ(row.shown[cal_column::kVerdict], c.verdict) << c.device;
        EXPECT_EQ(row.full[cal_column::kVerdict], c.verdict) << c.device;
    }
}

TEST(CalibrationTable, ModelColumn) {
    struct Case {
        const char* name;
        std::optional<double> model;
        const char* text;
        const char* full;
    };
    // A missing model and one that is not finite both give a dash, never "nan" or "inf". For
    // -0.0004 the shown text drops the sign, since nothing but zeros is left after rounding, while
    // the full text keeps the value.
    const Case cases[] = {
        {"no analysis yet", std::nullopt, "—", "—"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "—", "—"},
        {"infinite", std::numeric_limits<double>::infinity(), "—", "—"},
        {"a speed", 0.8559507727622986, "0,856", "0,855950772762299"},
        {"zero", 0.0, "0,000", "0"},
        {"negative, rounds to nothing", -0.0004, "0,000", "-0,0004"},
    };
    CalPoints points{};
    for (const Case& c : cases) {
        const PointRow row = CalibrationTableRow(points, 0, c.model, std::nullopt, ",");
        EXPECT_EQ(row.shown[cal_column::kModel], c.text) << c.name;
        EXPECT_EQ(row.full[cal_column::kModel], c.full) << c.name;
    }
}

TEST(CalibrationTable, Deviation) {
    struct Case {
        float reference, device;
        const char* separator;
        const char* text;
    };
    // The difference is divided by the signed reference: (-3 + 2) / -2 is +50 %. A zero or NaN
    // reference gives an empty text instead of infinity or "nan". 4.0002 would be 0.005 % in
    // decimals, but the nearest float lies slightly lower, at 0.004995 %, so it rounds down to
    // 0.00.
    const Case cases[] = {
        {0.0F, 5.0F, ",", ""},                    // no reference point yet
        {0.0F, 0.0F, ",", ""},                    //
        {2.0F, 2.0F, ",", "0,00"},                //
        {0.33F, 1.5F, ",", "354,55"},             // 354.5454...
        {2.0F, 1.9F, ",", "-5,00"},               // -5.0000012
        {4.0F, 4.0002F, ".", "0.00"},             // 0.004995
        {4.0F, 4.0004F, ".", "0.01"},             // 0.0100017
        {1000000.0F, 999999.9375F, ",", "0,00"},  // -0.00000625: no sign left
        {std::numeric_limits<float>::quiet_NaN(), 1.0F, ",", ""},
        {-2.0F, -3.0F, ",", "50,00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviationText(c.reference, c.device, c.separator), c.text)
            << c.reference << " / " << c.device;
    }
}

TEST(CalibrationTable, OnlyFivePointsHaveRows) {
    const CalPoints points{};
    // Index 4 is the last point; an index past it or below zero must throw, not read a slot that
    // belongs to another quantity.
    EXPECT_NO_THROW(CalibrationTableRow(points, 4, std::nullopt, std::nullopt, ","));
    EXPECT_THROW(CalibrationTableRow(points, 5, std::nullopt, std::nullopt, ","),
                 std::out_of_range);
    EXPECT_THROW(CalibrationTableRow(points, -1, std::nullopt, std::nullopt, ","),
                 std::out_of_range);
}

// The table fills as captures close: each meter's columns on its own, the deviation once
// both are in, the model column only where the last analysis reached.
TEST(CalibrationTable, FillsAsCapturesClose) {
    // The slots of all five points are filled from the start, so an empty cell below can come only
    // from the capture counts. Speeds of 2(k + 1) and 2.5(k + 1) make each deviation 25 %.
    CalPoints points{};
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        points[static_cast<std::size_t>(cal_slot::RefSpeed(k))] = 2.0F * static_cast<float>(k + 1);
        points[static_cast<std::size_t>(cal_slot::RefOverheat(k))] = 5;
        points[static_cast<std::size_t>(cal_slot::DevSpeed(k))] = 2.5F * static_cast<float>(k + 1);
        points[static_cast<std::size_t>(cal_slot::SensorTemp(k))] = 25;
    }
    // In PointTable a NaN shows as a dash, as for point 2, while an absent value leaves the cell
    // blank. CalibrationTableRow on its own gives a dash for both.
    const std::array<std::optional<double>, kPointsPerCalibration> model = {
        1.5, std::numeric_limits<double>::quiet_NaN(), std::nullopt, std::nullopt, std::nullopt};
    // The first count is the device's and the second the reference's: with 3 and 2, point 3 has a
    // device speed but no reference. Swapping them would fill the wrong side. A count above five,
    // such as the 9 below, fills the five rows and no more.
    const auto rows = PointTable(points, 3, 2, model, 30.0F, ",");
    EXPECT_EQ(rows[0].shown, (CalibrationRow{"1", "2,000", "5,00", "2,500", "25,00", "25,00", "",
                                             "1,500", "годен"}));
    EXPECT_EQ(rows[0].full, (CalibrationRow{"1", "2", "5", "2,5", "25", "25", "", "1,5", "годен"}));
    EXPECT_EQ(rows[1].shown,
              (CalibrationRow{"2", "4,000", "5,00", "5,000", "25,00", "25,00", "", "—", "годен"}));
    // With one meter missing there is no deviation, and so no verdict either, although a limit is
    // given.
    EXPECT_EQ(rows[2].shown, (CalibrationRow{"3", "", "", "7,500", "25,00", "", "", "", ""}));
    EXPECT_EQ(rows[2].full, (CalibrationRow{"3", "", "", "7,5", "25", "", "", "", ""}));
    EXPECT_EQ(rows[3].shown, (CalibrationRow{"4", "", "", "", "", "", "", "", ""}));
    // A reference count that ran ahead fills only the reference side.
    EXPECT_EQ(PointTable(points, 0, 9, model, 30.0F, ",")[4].shown,
              (CalibrationRow{"5", "10,000", "5,00", "", "", "", "", "", ""}));
    // U where it is known and the point compared; the verdict under the guard band: 25 % ± 6 %
    // against 30 % straddles the limit, 25 % ± 4 % is within it.
    Judgement guard{DecisionRule::kGuardBand, {6.0, 4.0, 1.0, std::nullopt, std::nullopt}};
    // For point 1 the interval runs from 19 to 31 % and contains the limit of 30, so neither
    // verdict holds. For point 2 it ends at 29 %, below the limit.
    const auto judged = PointTable(points, 3, 2, model, 30.0F, ",", guard);
    EXPECT_EQ(judged[0].shown[cal_column::kUncertainty], "6,00");
    EXPECT_EQ(judged[0].shown[cal_column::kVerdict], "не определено");
    EXPECT_EQ(judged[1].shown[cal_column::kVerdict], "годен");
    // Point 3 has a U of 1.0 in the judgement, but it is held back until there is a deviation for
    // it to belong to.
    EXPECT_EQ(judged[2].shown[cal_column::kUncertainty], "");  // not compared
    // Without a limit the shown texts are those of the table the window has today.
    const auto shown = CalibrationTable(points, 3, 2, model, ",");
    for (std::size_t k = 0; k < shown.size(); ++k) {
        CalibrationRow expected = PointTable(points, 3, 2, model, std::nullopt, ",")[k].shown;
        EXPECT_EQ(shown[k], expected) << k;
        EXPECT_EQ(expected[cal_column::kVerdict], "") << k;
    }
}

}  // namespace
}  // namespace deln
