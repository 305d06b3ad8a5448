/*
 * Ties a meter line to its configuration file. Saving rests on the answers the line has gathered
 * since its last read-all pass began; loading turns the file's cells into pending edits, and the
 * held texts stay as they are.
 */
#include "service/session/meter_configuration.h"

#include <chrono>

#include "link/register_table.h"
#include "link/registers.h"
#include "service/session/meter_line.h"

namespace deln {

namespace {

// The registers whose values a configuration file holds: the identity and every grid value.
bool InFile(const RegisterInfo& r) {
    return r.grid != Grid::None || r.reg == reg::kSerialNumber || r.reg == reg::kVersion;
}

}  // namespace

bool HoldsConfiguration(const MeterLine& line) {
    for (const RegisterInfo& r : kRegisterTable) {
        if (InFile(r) && !line.Answered(r.reg)) {
            return false;
        }
    }
    return true;
}

QDateTime ReadAt(const MeterLine& line) {
    // Before the first read-all pass the start time is the clock's epoch, not an invalid date, so
    // a caller can't tell from this value that nothing was read.
    return QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              line.ReadAllStarted().time_since_epoch())
                                              .count());
}

QString ConfigurationFileName(const MeterLine& line) {
    return QStringLiteral("deln-%1-%2.json")
        .arg(line.Record().serialNumber)
        .arg(ReadAt(line).date().toString(Qt::ISODate));
}

LoadedConfiguration LoadIntoLine(MeterLine& line, const QByteArray& document,
                                 std::string_view fileName, std::string_view separator) {
    LoadedConfiguration loaded = LoadConfiguration(document, fileName, line.Record(), separator);
    for (const ParamCellText& cell : loaded.cells) {
        // Loaded keeps the edit even where its text equals the held one; Typed would drop it.
        line.SetEdit({Grid::Parameters, cell.row}, cell.text, EditOrigin::Loaded);
    }
    return loaded;
}

}  // namespace deln
