#include "app/main_window.h"

#include "service/journal/window_journal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/calibration/calibration_view.h"
#include "app/calibration/capture_control.h"
#include "app/dialogs/about_window.h"
#include "app/dialogs/configuration_files.h"
#include "app/dialogs/port_dialog.h"
#include "app/trend/trend_feed.h"
#include "app/widgets/form_builders.h"
#include "app/widgets/menu_shortcuts.h"
#include "app/widgets/meter_panel.h"
#include "link/errors.h"
#include "service/line_service.h"
#include "service/port/com_data_packet.h"
#include "service/port/line_channel.h"
#include "service/port/line_passes.h"
#include "service/port/serial_port.h"
#include "service/session/session.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"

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
    // A read whose last answers never came is recorded with what did come.
    device_->Flush();
    reference_->Flush();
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

std::string TForm1::DecimalSeparator() const {
    return deln::form::DecimalSeparator();
}

deln::LineChannel* TForm1::ChannelOf(const deln::SerialPort* port) const {
    if (port == ComPort1) {
        return &device_->Channel();
    }
    if (port == ComPort2) {
        return &reference_->Channel();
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
    const std::uint8_t device = session_->Number();
    deln::LineChannel* channel = ChannelOf(port);
    if (channel == nullptr) {
        throw deln::PortError(tr("Запрос не отправлен: порт не задан").toStdString());
    }
    // How the frame went, where the port tells it before Run returns.
    struct Outcome {
        bool returned = false;
        std::optional<deln::PassEnd> end;
    };
    auto outcome = std::make_shared<Outcome>();
    channel->Run(std::make_unique<deln::FramePass>(deln::BuildFrame(
                     device, command, reg, std::span(payload, static_cast<std::size_t>(n)))),
                 deln::PassKind::Command, [this, outcome](const deln::PassEnd& end) {
                     if (!outcome->returned) {
                         outcome->end = end;
                     } else if (end.error) {
                         RunGuarded([&end] { std::rethrow_exception(end.error); });
                     }
                 });
    outcome->returned = true;
    if (!outcome->end) {
        return true;
    }
    if (outcome->end->error) {
        std::rethrow_exception(outcome->end->error);
    }
    return outcome->end->allFull;
}

bool TForm1::LinesBusy() const {
    return device_->Channel().Busy() || reference_->Channel().Busy();
}

void TForm1::StopClick(QObject* /*Sender*/) {
    session_->Calibration().CancelCapture();
    if (!LinesBusy()) {
        return;
    }
    // A stopped tick would only be followed by the next one.
    session_->SetPolling(false);
    device_->Channel().Stop();
    reference_->Channel().Stop();
}

void TForm1::ShowLinesBusy() {
    const bool busy = LinesBusy();
    if (busy == StopButton->isVisible()) {
        return;
    }
    // The button takes the right end of the device's status line while it is shown.
    QRect status = Edit1->geometry();
    const int room = StopButton->width() + 4;
    status.setWidth(status.width() + (busy ? -room : room));
    Edit1->setGeometry(status);
    StopButton->move(status.right() + 5, status.top());
    StopButton->setVisible(busy);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!LinesBusy()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The frame under way leaves (or times out) first; the passes' ends are shown, then the
    // window closes.
    event->ignore();
    closeWhenFree_ = true;
    StopClick(this);
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    session_->Calibration().Reset();
    session_->Device().ResetGrids();
    session_->Reference().ResetGrids();
}

void TForm1::SetTrace(std::unique_ptr<deln::TraceFile> trace) {
    trace_ = std::move(trace);
    device_->Channel().SetTrace(trace_.get());
    reference_->Channel().SetTrace(trace_.get());
}

void TForm1::ComDataPacket1Packet(QObject* /*Sender*/, const deln::Packet& packet) {
    device_->Channel().HandlePacket(packet);
}

void TForm1::ComDataPacket2Packet(QObject* /*Sender*/, const deln::Packet& packet) {
    reference_->Channel().HandlePacket(packet);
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

void TForm1::SaveConfigClick(QObject* /*Sender*/) {
    configFiles_->Save();
}

void TForm1::LoadConfigClick(QObject* /*Sender*/) {
    // A write under way took its values at its key press; a file loaded now would be half of it.
    if (!LineFree(*device_)) {
        return;
    }
    configFiles_->Load();
}

void TForm1::CompareConfigClick(QObject* /*Sender*/) {
    configFiles_->Compare();
}

void TForm1::N4Click(QObject* /*Sender*/) {
    close();
}
