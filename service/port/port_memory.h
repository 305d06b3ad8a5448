#pragma once

// The ports the engineer last used, remembered between runs: one entry for the device port and
// one for the reference port, each with its name and line settings, in the user's settings file
// (QSettings, INI format). An entry is written each time its port opens; at start it takes the
// place of the first serial port unless the command line names a port. A file that cannot be
// read, or an entry that makes no sense, is ignored and said in one line.

#include <QSettings>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "link/decode.h"
#include "service/port/serial_port.h"

namespace deln {

// The settings group of a role's entry: "device" or "reference".
QString PortGroup(PortRole role);

// An entry as it is stored: key and text, in writing order.
using StoredPort = std::vector<std::pair<QString, QString>>;

StoredPort StoredPortValues(const PortSettings& settings);

// An entry read back. `value` gives the stored text of a key, or nothing for a missing key.
// Returns the settings, or nothing with `problem` saying which key holds what.
std::optional<PortSettings> ParseStoredPort(
    const std::function<std::optional<QString>(const QString& key)>& value, QString& problem);

class PortMemory {
  public:
    // Reads the entries of `settings` at once.
    explicit PortMemory(std::unique_ptr<QSettings> settings);
    ~PortMemory();

    // The user's settings file of the program.
    static std::unique_ptr<QSettings> UserSettings();

    std::optional<PortSettings> Remembered(PortRole role) const;
    // Why the file or an entry was ignored, one line; empty when all was read.
    QString Problem() const { return problem_; }
    // Stores the entry at once. A failing write is said once in WriteProblem().
    void Remember(PortRole role, const PortSettings& settings);
    QString WriteProblem() const { return writeProblem_; }
    QString FileName() const;

  private:
    std::unique_ptr<QSettings> settings_;
    std::optional<PortSettings> device_;
    std::optional<PortSettings> reference_;
    QString problem_;
    QString writeProblem_;
};

// The settings a port starts with: the name given on the command line for this run, else the
// remembered entry, else the first serial port with the role's line settings. `memory` may be
// null (--no-settings).
PortSettings StartSettings(PortRole role, const std::optional<QString>& given,
                           const PortMemory* memory);

// Stores the port's settings in `memory` whenever the port opens or takes new settings while
// open. A failing write is said on standard error, once.
void RememberWhenOpened(SerialPort& port, PortRole role, PortMemory& memory);

}  // namespace deln
