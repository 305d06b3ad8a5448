// The journal behind the façade: where it is kept, what the window does when it cannot be
// used, and the record of each meter line.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <cstdio>

#include "app/dialogs/configuration_files.h"
#include "app/dialogs/journal_window.h"
#include "app/journal/entry_contents.h"
#include "app/journal/journal_keeper.h"
#include "app/journal/meter_journal.h"
#include "app/main_window.h"
#include "app/port/serial_port.h"
#include "app/session/session.h"
#include "app/text/texts.h"
#include "app/text/window_texts.h"
#include "journal/verify.h"
#include "link/frame.h"

using deln::Tr;

void TForm1::SetJournal(const QString& path) {
    deviceJournal_.reset();
    referenceJournal_.reset();
    journal_ = std::make_unique<deln::JournalKeeper>(path);
    connect(journal_.get(), &deln::JournalKeeper::unavailable, this, &TForm1::JournalUnavailable);
    const auto separator = [this] { return DecimalSeparator(); };
    // The meter number the device line addresses now; the reference answers whatever it is sent
    // on the same number.
    const auto number = [this]() -> std::optional<QString> {
        try {
            return QString::number(deln::DeviceNumberFromText(Edit12->text().toStdString()));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    deviceJournal_ = std::make_unique<deln::MeterJournal>(
        *journal_, session_->Device(), [this] { return ComPort1->name(); }, number, separator);
    referenceJournal_ = std::make_unique<deln::MeterJournal>(
        *journal_, session_->Reference(), [this] { return ComPort2->name(); }, number, separator);
    connect(&session_->Calibration(), &deln::CalibrationSession::coefficientApplied, this,
            [this] { RecordCalibration(true); });
    configFiles_->SetRecorder(
        [this](deln::ConfigCommand command, const QString& file, const QByteArray& bytes) {
            RecordConfigFile(command, file, bytes);
        });
}

void TForm1::JournalClick(QObject* /*Sender*/) {
    // Read afresh each time it opens: it shows what this and any other program have recorded.
    deln::JournalWindow window(journal_ ? journal_->Path() : deln::DefaultJournalPath(), this);
    window.exec();
}

void TForm1::RecordConfigFile(deln::ConfigCommand command, const QString& path,
                              const QByteArray& bytes) {
    const char* action = command == deln::ConfigCommand::Save   ? deln::kConfigSaved
                         : command == deln::ConfigCommand::Load ? deln::kConfigLoaded
                                                                : deln::kConfigCompared;
    deviceJournal_->Record(deln::EntryKind::ConfigFile,
                           deln::ConfigFileContent(action, path, bytes));
}

void TForm1::RecordCalibration(bool applied) {
    if (deviceJournal_) {
        deviceJournal_->Record(
            deln::EntryKind::Calibration,
            deln::CalibrationContent(session_->Calibration(), DecimalSeparator(), applied));
    }
}

void TForm1::JournalUnavailable(const deln::MarkedText& reason) {
    session_->Device().SetStatus(reason);
    std::fprintf(stderr, "deln-setup: %s\n", Tr(reason).toUtf8().constData());
}

bool TForm1::Ask(const QString& question) {
    if (questionHook_) {
        return questionHook_(question);
    }
    return QMessageBox::question(this, QApplication::applicationName(), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool TForm1::WriteMayGoOn() {
    return !journal_ || !journal_->AskBeforeWrite() || Ask(Tr(deln::text::kWriteWithoutJournal));
}
