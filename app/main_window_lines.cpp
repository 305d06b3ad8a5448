// The commands on the two lines behind the façade: connecting and reading, the device poll,
// the parameter write, the views emptied, the bus scan. The work is the line channels' and the
// session's; the menu and the panels follow the session.

#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

#include "app/dialogs/bus_scan_dialog.h"
#include "app/main_window.h"

#include "link/errors.h"
#include "link/registers.h"
#include "params/param_write.h"
#include "service/journal/entry_contents.h"
#include "service/journal/window_journal.h"
#include "service/line_service.h"
#include "service/port/line_channel.h"
#include "service/port/line_passes.h"
#include "service/port/serial_port.h"
#include "service/session/session.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"

using deln::Tr;

void TForm1::DevicePortLost() {
    if (session_->Polling()) {
        FailedTick();
    }
}

void TForm1::FailedTick() {
    ResetWindow();
    session_->Device().SetStatus(deln::text::kLinkFailed);
}

bool TForm1::LineStep(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const deln::PortError&) {
        return false;
    } catch (const deln::ConversionError&) {
        return false;
    }
}

bool TForm1::LineOk(const deln::PassEnd& end) {
    return LineStep([&end] {
        if (end.error) {
            std::rethrow_exception(end.error);
        }
    });
}

deln::PassFinished TForm1::Guarded(std::function<void(const deln::PassEnd&)> then,
                                   bool* messageOpen) {
    return [this, then = std::move(then), messageOpen](const deln::PassEnd& end) {
        RunGuarded([&then, &end] { then(end); }, messageOpen);
    };
}

bool TForm1::LineFree(deln::LineService& line) {
    if (!line.Channel().CommandUnderWay()) {
        return true;
    }
    line.Line().SetStatus(deln::text::kLineBusy);
    return false;
}

void TForm1::PassWentWell(deln::MeterLine& line) {
    // A stop or a refusal said earlier is no longer true once a command has gone through; other
    // statuses are the commands' own.
    const std::string_view said = line.Status().pattern;
    const bool transient = said == deln::text::kLineBusy || said == deln::kRequestsNotSentText ||
                           said == deln::kFrameNotSentText || said == deln::kNotWrittenText ||
                           said == deln::kJournalStoppedText;
    if (transient) {
        line.SetStatus(deln::text::kLinkOk);
    }
}

bool TForm1::Stopped(const deln::PassEnd& end, deln::MeterLine& line) {
    if (end.how != deln::PassEnd::How::Stopped) {
        return false;
    }
    if (!end.notDone.empty()) {
        line.SetStatus(end.notDone);
    }
    return true;
}

void TForm1::ReadAllDevice(std::function<void(const deln::PassEnd&)> then) {
    device_->ReadAll(deln::ShortWrites::EndThePass,
                     Guarded([this, then = std::move(then)](const deln::PassEnd& end) {
                         if (end.Done() && end.allFull && !Timer1->isActive()) {
                             Timer1->start();
                         }
                         then(end);
                     }));
}

void TForm1::ReadAllReference(std::function<void(const deln::PassEnd&)> then) {
    reference_->ReadAll(deln::ShortWrites::GoOn,
                        Guarded([this, then = std::move(then)](const deln::PassEnd& end) {
                            if (end.Done()) {
                                session_->Happened(deln::LinkEvent::ReferenceRead);
                                if (!Timer2->isActive()) {
                                    Timer2->start();
                                }
                            }
                            then(end);
                        }));
}

void TForm1::ClearDeviceView() {
    ClearPoints();
    session_->Device().Clear();
    session_->Device().SetStatus(deln::text::kWaiting);
    session_->Happened(deln::LinkEvent::DeviceDropped);
}

void TForm1::ClearReferenceView() {
    ClearPoints();
    // An emptied reference view ends its poll; the device poll is not this view's.
    Timer2->stop();
    session_->Reference().Clear();
    session_->Reference().SetStatus(deln::text::kWaiting);
    session_->Happened(deln::LinkEvent::ReferenceDropped);
}

void TForm1::ResetWindow() {
    session_->SetPolling(false);
    deln::MeterLine& device = session_->Device();
    device.ForgetAnswers();
    device.Restart();
    device.SetStatus(deln::text::kWaiting);
    FormCreate(this);
}

void TForm1::N18Click(QObject* /*Sender*/) {
    if (!LineFree(*device_)) {
        return;
    }
    ResetWindow();
    // An error of the port or of the device number is silent by design: the status line keeps
    // "Ожидание".
    if (!LineStep([this] { ComPort1->open(); })) {
        session_->Happened(deln::LinkEvent::DeviceReadFailed);
        return;
    }
    ReadAllDevice([this](const deln::PassEnd& end) {
        if (Stopped(end, session_->Device())) {
            session_->Happened(deln::LinkEvent::DeviceReadShort);
            return;
        }
        if (!LineOk(end)) {
            session_->Happened(deln::LinkEvent::DeviceReadFailed);
            return;
        }
        const bool full = end.allFull;
        session_->Happened(full ? deln::LinkEvent::DeviceReadWhole
                                : deln::LinkEvent::DeviceReadShort);
        session_->Device().SetStatus(full ? deln::text::kLinkOk : deln::text::kLinkFailed);
    });
}

void TForm1::N17Click(QObject* /*Sender*/) {
    if (!LineFree(*reference_)) {
        return;
    }
    ComPort2->open();
    ReadAllReference([this](const deln::PassEnd& end) {
        if (Stopped(end, session_->Reference())) {
            return;
        }
        if (end.error) {
            std::rethrow_exception(end.error);
        }
        PassWentWell(session_->Reference());
    });
}

void TForm1::N16Click(QObject* /*Sender*/) {
    if (!LineFree(*device_) || !LineFree(*reference_)) {
        return;
    }
    deln::MeterLine& device = session_->Device();
    if (!LineStep([this] { ComPort1->open(); })) {
        device.SetStatus(deln::text::kDeviceOpenFailed);
        return;
    }
    if (!LineStep([this] { ComPort2->open(); })) {
        device.SetStatus(deln::text::kReferenceOpenFailed);
        return;
    }
    session_->Happened(deln::LinkEvent::BothOpened);
    // The reference is read after the device, as one command. A short pass still counts as
    // connected here.
    ReadAllDevice([this](const deln::PassEnd& end) {
        if (Stopped(end, session_->Device())) {
            return;
        }
        if (LineOk(end)) {
            session_->Happened(deln::LinkEvent::BothOpenedRead);
        } else {
            session_->Device().SetStatus(deln::text::kDeviceNotConnected);
        }
        ReadAllReference([this](const deln::PassEnd& referenceEnd) {
            if (Stopped(referenceEnd, session_->Reference())) {
                return;
            }
            if (!LineOk(referenceEnd)) {
                session_->Reference().SetStatus(deln::text::kDeviceNotConnected);
            }
        });
    });
}

void TForm1::N20Click(QObject* /*Sender*/) {
    ComPort1->close();
    ComPort2->close();
    ClearDeviceView();
    ClearReferenceView();
    session_->Happened(deln::LinkEvent::BothDisconnected);
}

void TForm1::ScanClick(QObject* /*Sender*/) {
    if (!LineFree(*device_)) {
        return;
    }
    // The device poll would talk over the scan on its line; it goes on after the dialog.
    const bool polling = Timer1->isActive();
    Timer1->stop();
    const auto resume = qScopeGuard([this, polling] {
        if (polling) {
            Timer1->start();
        }
    });
    deln::BusScanDialog dialog(device_->Channel(), this);
    if (journal_) {
        dialog.SetRecorder([this](const deln::BusScan& scan) {
            journal_->Device().RecordLine(deln::EntryKind::BusScan, deln::ScanContent(scan));
        });
    }
    if (dialog.exec() == QDialog::Accepted && dialog.Chosen()) {
        session_->SetNumberText(std::to_string(*dialog.Chosen()));
    }
}

void TForm1::N21Click(QObject* /*Sender*/) {
    ClearDeviceView();
}

void TForm1::N22Click(QObject* /*Sender*/) {
    ClearReferenceView();
}

void TForm1::Timer1Timer(QObject* /*Sender*/) {
    // The replies that have come are shown before the next tick (at the end of a tick that went
    // well, or here); only the packets are handed over, so no other handler runs inside this one.
    if (!session_->Polling()) {
        device_->Channel().HandleQueued();
        return;
    }
    // A tick whose line is still busy (the last tick on a held line, a command) is skipped: ticks
    // never pile up behind each other.
    if (device_->Channel().Busy()) {
        return;
    }
    const bool wasOpen = ComPort1->isOpen();
    device_->Channel().Poll(deln::kDevicePollList, deln::ShortWrites::EndThePass,
                            Guarded(
                                [this, wasOpen](const deln::PassEnd& end) {
                                    if (Stopped(end, session_->Device())) {
                                        return;
                                    }
                                    if (end.error) {
                                        // Lost during the write: stop polling, so this is the only
                                        // message.
                                        if (wasOpen && !ComPort1->isOpen()) {
                                            FailedTick();
                                        }
                                        std::rethrow_exception(end.error);
                                    }
                                    if (!end.allFull) {
                                        FailedTick();
                                        return;
                                    }
                                    session_->Device().SetStatus(deln::text::kLinkOk);
                                    device_->Channel().HandleQueued();
                                },
                                &timer1MessageOpen_));
}

void TForm1::Timer2Timer(QObject* /*Sender*/) {
    if (reference_->Channel().Busy()) {
        return;
    }
    reference_->Channel().Poll(deln::kReferencePollList, deln::ShortWrites::GoOn,
                               Guarded(
                                   [this](const deln::PassEnd& end) {
                                       if (!Stopped(end, session_->Reference()) && end.error) {
                                           std::rethrow_exception(end.error);
                                       }
                                   },
                                   &timer2MessageOpen_));
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    if (!LineFree(*device_)) {
        return;
    }
    SendFrame(deln::Command::Read, deln::reg::kTest, ComPort1, nullptr, 0);
}

void TForm1::N26Click(QObject* /*Sender*/) {
    bool journalRequired = false;
    if (!LineFree(*device_) || !WriteMayGoOn(journalRequired)) {
        return;
    }
    // No poll request may go out between the write requests.
    session_->SetPolling(false);
    // What the meter holds, overlaid with the engineer's edits, as they are now; a cell being
    // typed in is one.
    device_->Write(
        deln::LineParameterWrite(session_->Device(), DecimalSeparator()),
        [this](const std::string& text, bool /*refused*/) { ShowMessage(Tr(text)); },
        journalRequired, Guarded([this](const deln::PassEnd& end) {
            if (Stopped(end, session_->Device())) {
                return;
            }
            // A request that did not go out in full says so on the status line once the
            // sequence ends, so a held line is not taken for a written meter. The window is not
            // reset: the engineer's cells stay for another try.
            if (!end.allFull) {
                session_->Device().SetStatus(deln::text::kLinkFailed);
            }
            if (end.error) {
                try {
                    std::rethrow_exception(end.error);
                } catch (const deln::JournalRefusal& refusal) {
                    // Nothing was sent without its record: the status says what and why.
                    session_->Device().SetStatus(refusal.text());
                    return;
                }
            }
            if (end.allFull) {
                PassWentWell(session_->Device());
            }
        }));
}
