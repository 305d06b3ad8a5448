// The journal behind the façade: where it is kept, what the window does when it cannot be
// used, and the record of each meter line.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <cstdio>

#include "app/dialogs/configuration_files.h"
#include "app/dialogs/journal_window.h"
#include "app/main_window.h"
#include "journal/location.h"
#include "journal/verify.h"
#include "link/frame.h"
#include "service/journal/entry_contents.h"
#include "service/journal/window_journal.h"
#include "service/line_service.h"
#include "service/port/serial_port.h"
#include "service/session/session.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"

using deln::Tr;

void TForm1::SetJournal(const QString& path) {
    // The meter number the device line addresses now; the reference answers whatever it is sent
    // on the same number.
    const auto number = [this]() -> std::optional<QString> {
        const std::optional<std::uint8_t> n = session_->NumberIfValid();
        return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
    };
    device_->SetJournal(nullptr);
    reference_->SetJournal(nullptr);
    journal_.reset();
    // A file, or a server address; one with a password in it is refused here.
    journal_ = std::make_unique<deln::WindowJournal>(
        deln::ParseJournalLocation(path), *session_, [this] { return ComPort1->name(); },
        [this] { return ComPort2->name(); }, number, [this] { return DecimalSeparator(); });
    device_->SetJournal(&journal_->Device());
    reference_->SetJournal(&journal_->Reference());
    connect(&journal_->Keeper(), &deln::JournalKeeper::unavailable, this, &TForm1::JournalSays);
    connect(&journal_->Keeper(), &deln::JournalKeeper::restored, this, &TForm1::JournalSays);
    configFiles_->SetRecorder([this](deln::ConfigCommand command, const QString& file,
                                     const QByteArray& bytes) {
        journal_->RecordConfigFile(command == deln::ConfigCommand::Save   ? deln::kConfigSaved
                                   : command == deln::ConfigCommand::Load ? deln::kConfigLoaded
                                                                          : deln::kConfigCompared,
                                   file, bytes);
    });
}

void TForm1::JournalClick(QObject* /*Sender*/) {
    // Read afresh each time it opens: it shows what this and any other program have recorded.
    deln::JournalWindow window(journal_ ? journal_->Keeper().Path() : deln::DefaultJournalPath(),
                               this);
    window.exec();
}

void TForm1::JournalSays(const deln::MarkedText& text) {
    session_->Device().SetStatus(text);
    std::fprintf(stderr, "deln-setup: %s\n", Tr(text).toUtf8().constData());
}

bool TForm1::Ask(const QString& question) {
    if (questionHook_) {
        return questionHook_(question);
    }
    return QMessageBox::question(this, QApplication::applicationName(), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool TForm1::WriteMayGoOn(bool& journalRequired) {
    journalRequired = journal_ && !journal_->Keeper().AskBeforeWrite();
    return !journal_ || journalRequired || Ask(Tr(deln::text::kWriteWithoutJournal));
}
