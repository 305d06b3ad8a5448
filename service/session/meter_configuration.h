#pragma once

// A meter line and its configuration file (config/config_file.h): whether the line holds all a
// file needs, when that read began, the name a saved file is offered, and a file's parameters
// made the line's pending edits. The window's "Файл" commands and the command line share them.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <string>
#include <string_view>

#include "config/config_file.h"

namespace deln {

class MeterLine;

// Whether every value a configuration file holds has come from the meter since its last
// read-all pass began.
bool HoldsConfiguration(const MeterLine& line);

// When the read the line holds began: the file's `readAt`.
QDateTime ReadAt(const MeterLine& line);

// "deln-<serial number>-<date of the read>.json".
QString ConfigurationFileName(const MeterLine& line);

// Checks `document` as LoadConfiguration does and makes its written parameters pending edits of
// `line` (origin Loaded), in `separator`. Gives the rows whose value differs from the record.
// Throws ConfigError, and changes nothing, when the file is refused.
LoadedConfiguration LoadIntoLine(MeterLine& line, const QByteArray& document,
                                 std::string_view fileName, std::string_view separator);

}  // namespace deln
