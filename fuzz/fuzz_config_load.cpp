// Loading a configuration file from whatever bytes a file could hold. A refused file throws
// ConfigError alone, names the file, is refused alike by loading and comparing, and leaves the
// record as it was. A taken file's differences describe it: the record they give agrees with it
// everywhere; that record saved and loaded again gives the same cells and no change, and the
// saved document differs from the first record just as the loaded one did. Each cell text
// converts back to the file's value within its row's written range and is that value's shortest
// text, in either separator.
//
// Input: the document's bytes, as they are.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/config_file.h"
#include "fuzz_input.h"
#include "link/decode.h"
#include "link/errors.h"
#include "link/numtext.h"
#include "link/overloaded.h"
#include "link/register_table.h"
#include "link/rows.h"
#include "tests/support/example_meter.h"

namespace {

using deln::ConfigDifference;
using deln::DeviceData;
using deln::Grid;
using deln::LoadedConfiguration;
using fuzz::Check;

constexpr const char* kFileName = "fuzz.json";
// Must equal what ValueText gives for a value that is no number when no translator is installed;
// Store recognises such values by this text.
constexpr const char* kNoNumber = "не число";

// One constant record, built on first use and shared by all inputs, so that a result depends on
// the document alone.
const DeviceData& Meter() {
    static const DeviceData meter = deln::test::ExampleMeter();
    return meter;
}

// The row is used as an index without a check, so it must lie within the grid.
bool IsWrittenRow(Grid grid, int row) {
    return grid == Grid::Parameters &&
           deln::GridRows(grid)[static_cast<std::size_t>(row)].written.has_value();
}

// Puts a difference's file text into the record's field for its row.
void Store(DeviceData& d, const ConfigDifference& c) {
    const deln::RegisterInfo* r = deln::FindByRow(c.grid, c.row);
    Check(r != nullptr, "a difference on row " + std::to_string(c.row) + " that no register fills");
    const std::string& text = c.fileText;
    // Reads the text for the float fields. NaN stands in for whichever non-number the file record
    // should hold, which is enough because SameValue treats them all alike. The comma is the
    // separator the differences were made with.
    const auto real = [&] {
        if (text == kNoNumber) {
            Check(!IsWrittenRow(c.grid, c.row), "a written row taken as no number");
            return std::numeric_limits<float>::quiet_NaN();
        }
        return deln::TextToDecimal(text, ",");
    };
    std::visit(deln::Overloaded{
                   [&](std::uint16_t DeviceData::*m) {
                       const std::int32_t v = deln::TextToWhole(text);
                       // Checked before the cast, which would wrap silently: 65536 would be stored
                       // as 0.
                       Check(v >= 0 && v <= 0xFFFF, c.name + " beyond 16 bits: " + text);
                       d.*m = static_cast<std::uint16_t>(v);
                   },
                   [&](std::int32_t DeviceData::*m) { d.*m = deln::TextToWhole(text); },
                   [&](float DeviceData::*m) { d.*m = real(); },
                   [&](std::array<float, 3> DeviceData::*m) {
                       (d.*m).at(static_cast<std::size_t>(c.row - r->row)) = real();
                   },
                   [&](deln::ShareField f) {
                       // The share's place comes from the field itself, not from the row.
                       d.composition.at(static_cast<std::size_t>(f.index)) = real();
                   },
                   [&](const auto&) { fuzz::Fail(c.name + ": a difference with no number"); },
               },
               r->field);
}

// The file's values as a record: the meter's, with each difference put in.
DeviceData FileRecord(const std::vector<ConfigDifference>& differences) {
    // A copy, so the shared meter is untouched. A row without a difference keeps the meter's
    // value, which SameValue has found equal to the file's.
    DeviceData d = Meter();
    for (const ConfigDifference& c : differences) {
        try {
            Store(d, c);
        } catch (const deln::ConversionError&) {
            // The texts come from the program's own formatting, so one that does not convert is a
            // broken invariant and not bad input.
            fuzz::Fail(c.name + ": the file's text " + c.fileText + " does not convert back");
        }
    }
    return d;
}

// Enough to turn a comma text into its point form as long as the comma appears as the decimal
// separator alone: "0,5" becomes "0.5".
std::string Dotted(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// Each cell reads back, in the write's conversion, as the file record's value within range.
void CheckCells(const LoadedConfiguration& comma, const LoadedConfiguration& dot,
                const DeviceData& file) {
    const auto rows = deln::GridRows(Grid::Parameters);
    // Counted from the row descriptions, so a newly written row is expected here without a change
    // to this check.
    const auto written = std::count_if(
        rows.begin(), rows.end(), [](const deln::RowInfo& r) { return r.written.has_value(); });
    Check(comma.cells.size() == static_cast<std::size_t>(written), "not every written row");
    Check(comma.cells.size() == dot.cells.size(), "the separators give different rows");
    // Rows must rise strictly from here, which rules out duplicates and row 0 as well as a wrong
    // order. With the count checked above, the cells are then exactly the written rows.
    int previous = 0;
    for (std::size_t i = 0; i < comma.cells.size(); ++i) {
        const deln::ParamCellText& cell = comma.cells[i];
        const std::string where = "row " + std::to_string(cell.row) + " \"" + cell.text + "\": ";
        Check(cell.row > previous && IsWrittenRow(Grid::Parameters, cell.row),
              where + "not a written row in order");
        previous = cell.row;
        // The separator may change the decimal mark and nothing else.
        Check(dot.cells[i].row == cell.row && dot.cells[i].text == Dotted(cell.text),
              where + "the point gives " + dot.cells[i].text);
        const deln::RegisterInfo* r = deln::FindByRow(Grid::Parameters, cell.row);
        Check(r != nullptr, where + "no register");
        const deln::WrittenRange range = deln::WrittenRangeOfRow(cell.row);
        try {
            if (deln::IsWholeKind(r->kind)) {
                const std::int32_t v = deln::TextToWhole(cell.text);
                // Takes the 16-bit written row to be the pipe diameter and any other whole one to
                // be the day start. Another written whole row would need its own case here.
                const std::int64_t held = r->kind == deln::ValueKind::U16
                                              ? std::int64_t{file.pipeDiameter}
                                              : std::int64_t{file.dayStart};
                Check(v == held, where + "not the file's value");
                Check(range.Holds(v), where + "out of the write's range");
                // Compared as text too, so that an unusual spelling is caught even if it converts
                // to the right number.
                Check(cell.text == deln::WholeToText(v), where + "not plainly written");
            } else {
                const float v = deln::TextToDecimal(cell.text, ",");
                // A field of any other kind gives NaN, which equals nothing, so the comparison
                // below fails instead of passing by chance.
                const float held = std::visit(
                    deln::Overloaded{
                        [&](float DeviceData::*m) { return file.*m; },
                        [&](std::array<float, 3> DeviceData::*m) {
                            return (file.*m).at(static_cast<std::size_t>(cell.row - r->row));
                        },
                        [&](const auto&) { return std::numeric_limits<float>::quiet_NaN(); },
                    },
                    r->field);
                Check(v == held, where + "not the file's value");
                Check(range.Holds(v), where + "out of the write's range");
                Check(cell.text == deln::FloatToShortestText(v, ","),
                      where + "not the shortest decimal");
            }
        } catch (const deln::ConversionError&) {
            fuzz::Fail(where + "the write cannot convert it");
        }
    }
}

// Loading has thrown `refusal`; comparing must now throw the same message for the same bytes.
void CheckRefusal(const QByteArray& document, const deln::ConfigError& refusal) {
    const std::string message = refusal.what();
    Check(message.find(kFileName) != std::string::npos,
          "a refusal not naming the file: " + message);
    try {
        deln::CompareConfiguration(document, kFileName, Meter(), ",");
        // Reached only if comparing did not throw. Fail aborts and throws nothing, so the catch
        // below cannot swallow it.
        fuzz::Fail("loading refuses what comparing takes: " + message);
    } catch (const deln::ConfigError& e) {
        // The whole text must match, so both have to report the same fault when a document holds
        // several.
        Check(e.what() == message, "comparing refuses otherwise: " + std::string(e.what()));
    }
}

// Works from the comparison's differences: they must contain the load's changes, rebuild the
// file's values as a record, and survive a save and a second load.
void CheckTaken(const QByteArray& document, const LoadedConfiguration& loaded) {
    std::vector<ConfigDifference> differences;
    try {
        differences = deln::CompareConfiguration(document, kFileName, Meter(), ",");
    } catch (const deln::ConfigError& e) {
        fuzz::Fail("comparing refuses what loading takes: " + std::string(e.what()));
    }
    std::vector<ConfigDifference> written;
    // Keeps the comparison's order, and the vectors are compared element by element, so order,
    // names and both texts must agree.
    std::copy_if(differences.begin(), differences.end(), std::back_inserter(written),
                 [](const ConfigDifference& c) { return IsWrittenRow(c.grid, c.row); });
    Check(loaded.changes == written, "the load's changes are not the comparison's written rows");

    const DeviceData file = FileRecord(differences);
    // An empty result shows that no difference was left out and that the texts lost nothing on the
    // way back into the record.
    Check(deln::CompareConfiguration(document, kFileName, file, ",").empty(),
          "the file differs from the record its differences give");

    try {
        // The separator concerns the cell texts, not the JSON, so the same document must be taken
        // again.
        CheckCells(loaded, deln::LoadConfiguration(document, kFileName, Meter(), "."), file);
    } catch (const deln::ConfigError& e) {
        fuzz::Fail("the point as separator refuses the file: " + std::string(e.what()));
    }

    // The file's record saved and loaded again.
    const QDateTime readAt(QDate(2024, 12, 31), QTime(23, 59, 58), QTimeZone(3 * 3600));
    // The moment is fixed, with an offset of 3 * 3600 = 10800 seconds, so the saved bytes for a
    // given record repeat from run to run.
    const QByteArray saved = deln::SaveConfiguration(file, readAt);
    try {
        const LoadedConfiguration again = deln::LoadConfiguration(saved, kFileName, file, ",");
        // The cells come from the file's values and not from the record passed in, so they must
        // match although the first load was made against the meter.
        Check(again.cells == loaded.cells, "the saved file loads other cells");
        Check(again.changes.empty(), "the saved file differs from the record it was saved from");
        // Covers what the cells cannot: the read-only parameters and the composition must come
        // through the save unchanged too.
        Check(deln::CompareConfiguration(saved, kFileName, Meter(), ",") == differences,
              "the saved file differs from the meter otherwise than the loaded one");
    } catch (const deln::ConfigError& e) {
        fuzz::Fail("the saved file is refused: " + std::string(e.what()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The size is passed along, so zero bytes within the input stay part of the document.
    const QByteArray document(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A copy, because Meter() returns a reference: comparing that with itself later would prove
    // nothing.
    const DeviceData before = Meter();
    std::optional<LoadedConfiguration> loaded;
    try {
        // ConfigError is the one exception allowed here; another type leaves the function uncaught
        // and ends the run as a finding.
        loaded = deln::LoadConfiguration(document, kFileName, Meter(), ",");
    } catch (const deln::ConfigError& refusal) {
        // Checked before the record is used again, so that a change is reported as such and not as
        // a mismatch further on.
        Check(Meter() == before, "a refused load changed the record");
        CheckRefusal(document, refusal);
        return 0;
    }
    Check(Meter() == before, "loading changed the record");
    // Called outside the try, so that a ConfigError escaping from the later checks could not pass
    // for a refusal of the input.
    CheckTaken(document, *loaded);
    return 0;
}
