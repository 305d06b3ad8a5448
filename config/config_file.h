#pragma once

// A meter's configuration as a JSON file (docs/configuration-file.md): saved from the device
// record, loaded into the parameter grid's cells, and compared with the record. Nothing here
// touches the window; the texts are in the separator the caller passes (the locale's).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "link/device_data.h"
#include "link/register_table.h"

namespace deln {

inline constexpr const char* kConfigFormat = "deln-setup-configuration";
inline constexpr int kConfigFormatVersion = 1;

// A file that cannot be read, written or taken. The text is the message to show; nothing has
// changed.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The document for the record read at `readAt` (local time, written with its UTC offset):
// indented UTF-8 JSON, every float as the shortest decimal that reads back as the same float.
QByteArray SaveConfiguration(const DeviceData& record, const QDateTime& readAt);

// Writes the whole document or nothing (QSaveFile). Throws ConfigError
// "Конфигурация не сохранена в <path>: <reason>".
void WriteConfigurationFile(const QString& path, const QByteArray& document);

// The file's bytes. Throws ConfigError "Файл <path> не открывается для чтения: <reason>".
QByteArray ReadConfigurationFile(const QString& path);

// A text for column 1 of the parameter grid.
struct ParamCellText {
    int row = 0;
    std::string text;

    bool operator==(const ParamCellText&) const = default;
};

// A value that the file and the meter hold differently.
struct ConfigDifference {
    Grid grid = Grid::Parameters;  // Parameters or Composition
    int row = 0;                   // the row of that grid
    std::string name;              // column 0 of the row
    std::string fileText;  // shortest decimals, "не число" for a value that is no number
    std::string meterText;

    bool operator==(const ConfigDifference&) const = default;
};

struct LoadedConfiguration {
    // The written rows (5 to 10, 12, 13) in row order, as texts the parameter write reads back
    // as the file's values.
    std::vector<ParamCellText> cells;
    // Those rows whose file value differs from the record's, in row order.
    std::vector<ConfigDifference> changes;
};

// Checks the whole document and gives the written parameters' cell texts. Any fault throws
// ConfigError naming `fileName` and the reason, or the key and the reason (see the format
// description); then nothing is given. The range of each value is the parameter write's.
LoadedConfiguration LoadConfiguration(const QByteArray& document, std::string_view fileName,
                                      const DeviceData& record, std::string_view separator);

// Every row of the parameter grid that a register fills, then every composition row, whose
// value in the file differs from the record's. The document is checked as LoadConfiguration
// checks it, the read-only parameters and the composition included.
std::vector<ConfigDifference> CompareConfiguration(const QByteArray& document,
                                                   std::string_view fileName,
                                                   const DeviceData& record,
                                                   std::string_view separator);

// One line per difference, "Диаметр: 200 → 150" (meter value, then file value); for none,
// "Значения в файле совпадают со считанными из прибора".
std::string ChangeSummary(const std::vector<ConfigDifference>& changes);

}  // namespace deln
