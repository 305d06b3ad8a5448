#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <cstdio>
#include <span>
#include <stdexcept>

#include "app/calibration/calibration_chart.h"
#include "app/calibration/calibration_view.h"
#include "app/calibration/report_printer.h"
#include "app/dialogs/about_window.h"
#include "app/dialogs/bus_scan_dialog.h"
#include "app/dialogs/configuration_files.h"
#include "app/dialogs/port_dialog.h"
#include "app/port/com_data_packet.h"
#include "app/port/line_channel.h"
#include "app/port/serial_port.h"
#include "app/session/session.h"
#include "app/text/texts.h"
#include "app/text/window_texts.h"
#include "app/widgets/com_led.h"
#include "app/widgets/fonts.h"
#include "app/widgets/form_builders.h"
#include "app/widgets/menu_shortcuts.h"
#include "app/widgets/meter_panel.h"
#include "app/widgets/string_grid.h"
#include "app/widgets/up_down.h"
#include "app/widgets/value_edit.h"
#include "calib/captions.h"
#include "link/errors.h"
#include "link/numtext.h"
#include "link/registers.h"
#include "params/param_write.h"

using deln::Tr;
using deln::form::Q;

void TForm1::CentreOnScreen() {
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                 screen->availableGeometry())
                 .topLeft());
    }
}

TForm1::~TForm1() {
    // Nothing may reach the handlers or the channels while the controls are being taken down.
    Timer1->stop();
    Timer2->stop();
    for (QObject* source :
         {static_cast<QObject*>(ComPort1), static_cast<QObject*>(ComPort2),
          static_cast<QObject*>(ComDataPacket1), static_cast<QObject*>(ComDataPacket2)}) {
        source->disconnect();
    }
}

void TForm1::SetItemEnabled(QAction* item, bool enabled) {
    shortcuts_->setEnabled(item, enabled);
}

bool TForm1::ItemEnabled(QAction* item) const {
    return shortcuts_->isEnabled(item);
}

void TForm1::OpenAtStart() {
    try {
        ComPort1->open();
    } catch (const std::exception& e) {
        // On the terminal too: a box on a display nobody watches goes unseen.
        std::fprintf(stderr, "deln-setup: %s\n", e.what());
        ShowMessage(QString::fromUtf8(e.what()));
    }
}

void TForm1::RunGuarded(const std::function<void()>& handler, bool* messageOpen) {
    QString text;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        text = deln::TrError(e);
    } catch (...) {
        text = Tr(deln::text::kUnknownError);
    }
    // Shown outside the handler: the box runs an event loop of its own.
    if (messageOpen != nullptr) {
        *messageOpen = true;
    }
    const auto closed = qScopeGuard([messageOpen] {
        if (messageOpen != nullptr) {
            *messageOpen = false;
        }
    });
    ShowMessage(text);
}

void TForm1::RunTick(QTimer* timer, void (TForm1::*handler)(QObject*), bool& messageOpen) {
    // A port that stays closed would otherwise stack up one box a second.
    if (messageOpen) {
        return;
    }
    RunGuarded([this, timer, handler] { (this->*handler)(timer); }, &messageOpen);
}

void TForm1::ShowMessage(const QString& text) {
    if (messageHook_) {
        messageHook_(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("Message"));
    box.exec();
}

void TForm1::PortVanished(const QString& message) {
    ShowMessage(message);
}

void TForm1::DevicePortLost() {
    if (CheckBox1->isChecked()) {
        FailedTick();
    }
}

void TForm1::FailedTick() {
    ResetWindow();
    session_->Device().SetStatus(deln::text::kLinkFailed);
}

std::string TForm1::DecimalSeparator() const {
    return deln::form::DecimalSeparator();
}

deln::LineChannel* TForm1::ChannelOf(const deln::SerialPort* port) const {
    if (port == ComPort1) {
        return device_.get();
    }
    if (port == ComPort2) {
        return reference_.get();
    }
    return nullptr;
}

bool TForm1::SendFrame(deln::Command command, std::uint8_t reg, deln::SerialPort* port,
                       const std::uint8_t* payload, int n) {
    if (n < 0 || n > deln::kMaxPayload || (n > 0 && payload == nullptr)) {
        throw deln::FrameError(
            tr("Запрос не отправлен: недопустимая длина данных %1").arg(n).toStdString());
    }
    // Read afresh for every frame: a number typed meanwhile takes effect at once.
    const std::uint8_t device = deln::DeviceNumberFromText(Edit12->text().toStdString());
    deln::LineChannel* channel = ChannelOf(port);
    if (channel == nullptr) {
        throw deln::PortError(tr("Запрос не отправлен: порт не задан").toStdString());
    }
    return channel->SendFrame(device, command, reg,
                              std::span(payload, static_cast<std::size_t>(n)));
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    session_->Calibration().Reset();
    session_->Device().ResetGrids();
    session_->Reference().ResetGrids();
}

void TForm1::SetTrace(std::unique_ptr<deln::TraceFile> trace) {
    trace_ = std::move(trace);
    device_->SetTrace(trace_.get());
    reference_->SetTrace(trace_.get());
}

void TForm1::ComDataPacket1Packet(QObject* /*Sender*/, const deln::Packet& packet) {
    device_->HandlePacket(packet);
}

void TForm1::ComDataPacket2Packet(QObject* /*Sender*/, const deln::Packet& packet) {
    reference_->HandlePacket(packet);
}



void TForm1::ShowLinkState(const deln::LinkState& state, const deln::MenuEnabling& decided) {
    using deln::MenuItem;
    const deln::MenuEnabling enabled = deln::EnabledItems(state);
    const std::array<std::pair<MenuItem, QAction*>, deln::kMenuItemCount> items = {{
        {MenuItem::DropDevice, N21},
        {MenuItem::WriteDevice, N26},
        {MenuItem::DropReference, N22},
        {MenuItem::DropBoth, N20},
        {MenuItem::Calibrate, N7},
    }};
    for (const auto& [item, action] : items) {
        if (decided[deln::Index(item)]) {
            SetItemEnabled(action, enabled[deln::Index(item)]);
        }
    }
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

void TForm1::N8Click(QObject* /*Sender*/) {
    if (Form2 != nullptr) {
        Form2->exec();
    }
}

void TForm1::PortSettings(deln::SerialPort* port) {
    deln::PortSettingsDialog dialog(port->settings(), this);
    if (dialog.exec() == QDialog::Accepted) {
        port->setSettings(dialog.settings());
    }
}

void TForm1::N15Click(QObject* /*Sender*/) {
    PortSettings(ComPort1);
}

void TForm1::N14Click(QObject* /*Sender*/) {
    PortSettings(ComPort2);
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

void TForm1::SaveConfigClick(QObject* /*Sender*/) {
    configFiles_->Save();
}

void TForm1::LoadConfigClick(QObject* /*Sender*/) {
    configFiles_->Load();
}

void TForm1::CompareConfigClick(QObject* /*Sender*/) {
    configFiles_->Compare();
}

void TForm1::N4Click(QObject* /*Sender*/) {
    close();
}
