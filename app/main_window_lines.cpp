// The commands on the two lines behind the façade: connecting and reading, the device poll,
// the parameter write, the views emptied, the bus scan. The work is the line channels' and the
// session's; the menu and the panels follow the session.

#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

#include "app/dialogs/bus_scan_dialog.h"
#include "app/main_window.h"
#include "app/port/line_channel.h"
#include "app/port/serial_port.h"
#include "app/session/session.h"
#include "app/text/texts.h"
#include "app/text/window_texts.h"
#include "link/errors.h"
#include "link/registers.h"
#include "params/param_write.h"

using deln::Tr;

void TForm1::DevicePortLost() {
    if (CheckBox1->isChecked()) {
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

bool TForm1::ReadAllDevice() {
    if (!device_->ReadAll(deln::ShortWrites::EndThePass)) {
        return false;
    }
    if (!Timer1->isActive()) {
        Timer1->start();
    }
    return true;
}

void TForm1::ReadAllReference() {
    reference_->ReadAll(deln::ShortWrites::GoOn);
    session_->Happened(deln::LinkEvent::ReferenceRead);
    if (!Timer2->isActive()) {
        Timer2->start();
    }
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
    CheckBox1->setChecked(false);
    deln::MeterLine& device = session_->Device();
    device.ForgetAnswers();
    device.Restart();
    device.SetStatus(deln::text::kWaiting);
    FormCreate(this);
}

void TForm1::N18Click(QObject* /*Sender*/) {
    ResetWindow();
    bool full = false;
    // An error of the port or of the device number is silent by design: the status line keeps
    // "Ожидание".
    if (!LineStep([this, &full] {
            ComPort1->open();
            full = ReadAllDevice();
        })) {
        session_->Happened(deln::LinkEvent::DeviceReadFailed);
        return;
    }
    session_->Happened(full ? deln::LinkEvent::DeviceReadWhole : deln::LinkEvent::DeviceReadShort);
    session_->Device().SetStatus(full ? deln::text::kLinkOk : deln::text::kLinkFailed);
}

void TForm1::N17Click(QObject* /*Sender*/) {
    ComPort2->open();
    ReadAllReference();
}

void TForm1::N16Click(QObject* /*Sender*/) {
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
    // A short pass still counts as connected here.
    if (LineStep([this] { ReadAllDevice(); })) {
        session_->Happened(deln::LinkEvent::BothOpenedRead);
    } else {
        device.SetStatus(deln::text::kDeviceNotConnected);
    }
    if (!LineStep([this] { ReadAllReference(); })) {
        session_->Reference().SetStatus(deln::text::kDeviceNotConnected);
    }
}

void TForm1::N20Click(QObject* /*Sender*/) {
    ComPort1->close();
    ComPort2->close();
    ClearDeviceView();
    ClearReferenceView();
    session_->Happened(deln::LinkEvent::BothDisconnected);
}

void TForm1::ScanClick(QObject* /*Sender*/) {
    // The device poll would talk over the scan on its line; it goes on after the dialog.
    const bool polling = Timer1->isActive();
    Timer1->stop();
    const auto resume = qScopeGuard([this, polling] {
        if (polling) {
            Timer1->start();
        }
    });
    deln::BusScanDialog dialog(*device_, this);
    if (dialog.exec() == QDialog::Accepted && dialog.Chosen()) {
        Edit12->setText(QString::number(*dialog.Chosen()));
    }
}

void TForm1::N21Click(QObject* /*Sender*/) {
    ClearDeviceView();
}

void TForm1::N22Click(QObject* /*Sender*/) {
    ClearReferenceView();
}

void TForm1::Timer1Timer(QObject* /*Sender*/) {
    if (CheckBox1->isChecked()) {
        const bool wasOpen = ComPort1->isOpen();
        bool full = false;
        try {
            full = device_->Poll(deln::kDevicePollList, deln::ShortWrites::EndThePass);
        } catch (const deln::PortError&) {
            // Lost during the write: stop polling, so this is the only message.
            if (wasOpen && !ComPort1->isOpen()) {
                FailedTick();
            }
            throw;
        }
        if (!full) {
            FailedTick();
            return;
        }
        session_->Device().SetStatus(deln::text::kLinkOk);
    }
    // The replies that have come are shown before the next tick; only the packets are handed
    // over, so no other handler runs inside this one.
    device_->HandleQueued();
}

void TForm1::Timer2Timer(QObject* /*Sender*/) {
    reference_->Poll(deln::kReferencePollList, deln::ShortWrites::GoOn);
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    SendFrame(deln::Command::Read, deln::reg::kTest, ComPort1, nullptr, 0);
}

void TForm1::N26Click(QObject* /*Sender*/) {
    // No poll request may go out between the write requests.
    CheckBox1->setChecked(false);
    // A request that did not go out in full says so on the status line once the sequence ends,
    // so a held line is not taken for a written meter. The window is not reset: the engineer's
    // cells stay for another try.
    bool allWritten = true;
    const auto status = qScopeGuard([this, &allWritten] {
        if (!allWritten) {
            session_->Device().SetStatus(deln::text::kLinkFailed);
        }
    });
    deln::ParameterWriteIo io;
    // What the meter holds, overlaid with the engineer's edits; a cell being typed in is one.
    io.cell = [this](int row) {
        return session_->Device().ValueText({deln::Grid::Parameters, row});
    };
    io.localTime = &deln::LocalTimeNow;
    io.send = [this, &allWritten](const deln::WriteRequest& r) {
        if (!SendFrame(deln::Command::Write, r.reg, ComPort1, r.payload.data(),
                       static_cast<int>(r.payload.size()))) {
            allWritten = false;
        }
    };
    io.show = [this](const std::string& text) { ShowMessage(Tr(text)); };
    deln::RunParameterWrite(io, DecimalSeparator());
}
