/*
 * Ties both meter lines of a session to one journal: the two line records share a keeper, the
 * meter number source and the separator, and differ only in their ports and lines. Calibrations
 * and configuration files are recorded through the device line, so those entries carry its port
 * and the number addressed at that moment.
 */
#include "service/journal/window_journal.h"

#include "service/journal/entry_contents.h"
#include "service/session/session.h"

namespace deln {

WindowJournal::WindowJournal(const JournalLocation& location, Session& session,
                             std::function<QString()> devicePort,
                             std::function<QString()> referencePort,
                             std::function<std::optional<QString>()> number,
                             std::function<std::string()> separator, QObject* parent)
    : QObject(parent), keeper_(location), session_(session), separator_(separator) {
    // Holds a reference to `keeper_`, which is declared ahead of it and therefore is built earlier
    // and destroyed later.
    device_ = std::make_unique<MeterJournal>(keeper_, session.Device(), std::move(devicePort),
                                             number, separator);
    reference_ = std::make_unique<MeterJournal>(keeper_, session.Reference(),
                                                std::move(referencePort), number, separator);
    connect(&session.Calibration(), &CalibrationSession::coefficientApplied, this,
            [this] { RecordCalibration(true); });
}

WindowJournal::~WindowJournal() = default;

void WindowJournal::RecordCalibration(bool applied) {
    device_->Record(EntryKind::Calibration,
                    CalibrationContent(session_.Calibration(), separator_(), applied));
}

void WindowJournal::RecordConfigFile(const char* action, const QString& path,
                                     const QByteArray& bytes) {
    device_->Record(EntryKind::ConfigFile, ConfigFileContent(action, path, bytes));
}

}  // namespace deln
