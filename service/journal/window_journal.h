#pragma once

// The journal as the window keeps it: the file (JournalKeeper), the record of each meter line,
// and the entries that are the session's rather than one line's (calibrations, configuration
// files).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/journal/journal_keeper.h"
#include "service/journal/meter_journal.h"

namespace deln {

class Session;

class WindowJournal : public QObject {
    Q_OBJECT

  public:
    // `location` is the file or the server; `devicePort`, `referencePort` name the lines' ports;
    // `number` is the meter number the window addresses now (the reference answers on the same);
    // `separator` the decimal one.
    WindowJournal(const JournalLocation& location, Session& session,
                  std::function<QString()> devicePort, std::function<QString()> referencePort,
                  std::function<std::optional<QString>()> number,
                  std::function<std::string()> separator, QObject* parent = nullptr);
    ~WindowJournal() override;

    JournalKeeper& Keeper() { return keeper_; }
    MeterJournal& Device() { return *device_; }
    MeterJournal& Reference() { return *reference_; }

    // The calibration as it stands, after an analysis or with its coefficient applied.
    void RecordCalibration(bool applied);
    // A configuration file: `action` is kConfigSaved, kConfigLoaded or kConfigCompared.
    void RecordConfigFile(const char* action, const QString& path, const QByteArray& bytes);

  private:
    JournalKeeper keeper_;
    Session& session_;
    std::function<std::string()> separator_;
    std::unique_ptr<MeterJournal> device_;
    std::unique_ptr<MeterJournal> reference_;
};

}  // namespace deln
