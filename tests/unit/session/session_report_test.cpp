/*
 * Checks the calibration report as a whole: both value lists, the pending rows and the time. Each
 * case feeds the same register replies into the device line, lays its own edits over them and then
 * asks for the report. The two value lists are expected to be the same whatever the edits, so an
 * edit that leaked into them would fail the test; the pending rows are the part each case sets.
 */
#include "service/session/session_report.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "link/registers.h"
#include "link/rows.h"
#include "service/session/session.h"
#include "tests/support/hex.h"
#include "tests/unit/session/session_helpers.h"

namespace deln {

// Stands in the namespace of the printed type, because GoogleTest finds it there by
// argument-dependent lookup.
void PrintTo(const PendingReportRow& r, std::ostream* os) {
    *os << '{' << r.name << ", " << r.meterValue << ", " << r.pendingValue << '}';
}

// Comparing vectors of pending rows needs this, and std::vector's own comparison finds it by
// argument-dependent lookup, so it cannot move into the unnamed namespace below.
bool operator==(const PendingReportRow& a, const PendingReportRow& b) {
    return a.name == b.name && a.meterValue == b.meterValue && a.pendingValue == b.pendingValue;
}

namespace {

using test::Floats;
using test::Hex;
using test::kSep;
using test::Param;
using test::Receive;
using test::Reply;
using test::Share;

struct Edit {
    GridRow at;
    PendingEdit edit;
};

struct ReportCase {
    const char* name;
    std::vector<Edit> edits;
    std::vector<PendingReportRow> pending;
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

const char* ParamName(int row) {
    return kParamRowInfo[static_cast<std::size_t>(row)].name;
}
const char* ShareName(int row) {
    return kCompositionRowInfo[static_cast<std::size_t>(row)].name;
}

// What the meter reported, row by row as the report prints it; every other row was not read.
const std::map<int, std::string> kHeldParameters = {
    {5, "1000"}, {6, "1,25"}, {7, "2"}, {8, "0,5"}, {9, "0,1"}};
// No reply carries 2,5: it is what the received 97,5 leaves of 100, while the remainder reply the
// test sends holds 0.
const std::map<int, std::string> kHeldShares = {{1, "97,5"}, {20, "2,5"}};

class ReportRows : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportRows, HeldValuesAndPendingApart) {
    const ReportCase& c = GetParam();
    Session session("", "");
    MeterLine& device = session.Device();
    Receive(device, Reply(reg::kDiameter, Hex("E8 03")));
    Receive(device, Reply(reg::kSpeedCoefficient, Floats({1.25F})));
    Receive(device, Reply(reg::kCoefficients, Floats({2.0F, 0.5F, 0.1F})));
    Receive(device, Reply(32, Floats({97.5F})));
    Receive(device, Reply(reg::kRemainder, Floats({0.0F})));
    for (const Edit& e : c.edits) {
        // Edits go in after the replies, so each one meets a value the line already holds.
        device.SetEdit(e.at, e.edit.text, e.edit.origin);
    }

    // Month, day, minute and second have one digit each, so the expected text also pins the
    // leading zeros.
    const CalibrationReport report =
        SessionReport(session, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), kSep);

    std::vector<std::pair<std::string, std::string>> parameters;
    for (int row = 1; row < kParamRows; ++row) {
        const auto it = kHeldParameters.find(row);
        parameters.emplace_back(ParamName(row),
                                it != kHeldParameters.end() ? it->second : "Неизвестно");
    }
    std::vector<std::pair<std::string, std::string>> composition;
    for (int row = 1; row < kCompositionRows; ++row) {
        const auto it = kHeldShares.find(row);
        composition.emplace_back(ShareName(row), it != kHeldShares.end() ? it->second : "0%");
    }
    EXPECT_EQ(report.parameters, parameters);
    EXPECT_EQ(report.composition, composition);
    EXPECT_EQ(report.pending, c.pending);
    EXPECT_EQ(report.dateTime, "2024-03-05 14:07:09");
}

// In EveryOrigin the loaded 0,200000002980232 must come out as 0,2, while 1,3039773 keeps all its
// digits. Row 11 had no reply, so its meter side reads as unknown. Loaded 1000 over a held 1000
// still waits, but the same text typed does not: origin decides, not only the value.
INSTANTIATE_TEST_SUITE_P(
    Edits, ReportRows,
    testing::Values(ReportCase{"NoEdits", {}, {}},
                    // Set out of row order; the report lists them in it, parameters before shares.
                    ReportCase{"EveryOrigin",
                               {{Share(1), {"90", EditOrigin::Typed}},
                                {Param(9), {"0,200000002980232", EditOrigin::Loaded}},
                                {Param(11), {"5", EditOrigin::Typed}},
                                {Param(6), {"1,3039773", EditOrigin::Applied}},
                                {Param(5), {"1000", EditOrigin::Loaded}}},
                               {{ParamName(5), "1000", "1000"},
                                {ParamName(6), "1,25", "1,3039773"},
                                {ParamName(9), "0,1", "0,2"},
                                {ParamName(11), "Неизвестно", "5"},
                                {ShareName(1), "97,5", "90"}}},
                    // A typed edit equal to the held text is none, so nothing waits for it.
                    ReportCase{"TypedBackToHeld", {{Param(5), {"1000", EditOrigin::Typed}}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deln
