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
    devicePanel_->ShowStatus(Tr(deln::text::kLinkFailed));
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
    DeviceRecord.pointCount = 0;
    ReferenceRecord.pointCount = 0;
    DeviceRecord.capturePending = false;
    ReferenceRecord.capturePending = false;

    ClearSeries(deln::series::kDevice);
    ClearSeries(deln::series::kUnused);
    ClearSeries(deln::series::kModel);
    calibration_->ForgetModel();
    calibration_->ShowTable();

    devicePanel_->WriteStartTexts();
    referencePanel_->WriteStartTexts();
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

void TForm1::AcceptDevicePoint(float speed, float overheat, float third, float fourth) {
    ShowPoint(deln::AcceptDevicePoint(CalPoints, DeviceRecord, {speed, overheat, third, fourth},
                                      DecimalSeparator()),
              *devicePanel_);
}

void TForm1::AcceptReferencePoint(float speed, float overheat, float third, float fourth) {
    ShowPoint(deln::AcceptReferencePoint(CalPoints, ReferenceRecord, DeviceRecord,
                                         {speed, overheat, third, fourth}, DecimalSeparator()),
              *referencePanel_);
}

void TForm1::ShowPoint(const deln::PointOutcome& outcome, deln::MeterPanel& panel) {
    panel.ShowPoint(Q(outcome.speedText), Q(outcome.overheatText));
    if (outcome.added) {
        calibration_->AddPoint(*outcome.added);
        calibration_->ShowTable();
    }
    if (outcome.progress) {
        ShowCalibrationProgress(*outcome.progress);
    }
}

void TForm1::ClearSeries(int series) {
    calibration_->ClearSeries(series);
}

void TForm1::ShowCalibrationProgress(const deln::Progress& progress) {
    N19->setText(Tr(progress.caption));
    SetItemEnabled(N7, progress.analysisEnabled);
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
    SetItemEnabled(N21, true);
    if (!Timer1->isActive()) {
        Timer1->start();
    }
    return true;
}

void TForm1::ReadAllReference() {
    reference_->ReadAll(deln::ShortWrites::GoOn);
    SetItemEnabled(N22, true);
    if (!Timer2->isActive()) {
        Timer2->start();
    }
}

void TForm1::ClearPoints() {
    ShowCalibrationProgress(deln::ResetCalibration(DeviceRecord, ReferenceRecord));
    ClearSeries(deln::series::kDevice);
    ClearSeries(deln::series::kReference);
    ClearSeries(deln::series::kModel);
    calibration_->ForgetModel();
    calibration_->ShowTable();
}

void TForm1::ClearDeviceView() {
    ClearPoints();
    devicePanel_->Clear();
    device_->ForgetAnswers();
    for (QAction* item : {N21, N26}) {
        SetItemEnabled(item, false);
    }
}

void TForm1::ClearReferenceView() {
    ClearPoints();
    // An emptied reference view ends its poll; the device poll is not this view's.
    Timer2->stop();
    referencePanel_->Clear();
    SetItemEnabled(N22, false);
}

void TForm1::ResetWindow() {
    CheckBox1->setChecked(false);
    device_->ForgetAnswers();
    const QString noValue = Q(deln::text::NoValue(DecimalSeparator()));
    devicePanel_->ShowPoint(noValue, QStringLiteral("0"));
    for (QLineEdit* e : {Edit13, Edit14, Edit15}) {
        deln::ShowValue(e, noValue);
    }
    devicePanel_->ShowClock(Tr(deln::text::kNoClock));
    devicePanel_->ShowStatus(Tr(deln::text::kWaiting));
    FormCreate(this);
}

void TForm1::N18Click(QObject* /*Sender*/) {
    ResetWindow();
    try {
        ComPort1->open();
        const bool full = ReadAllDevice();
        SetItemEnabled(N26, full);
        devicePanel_->ShowStatus(Tr(full ? deln::text::kLinkOk : deln::text::kLinkFailed));
    } catch (...) {
        // Silent by design: the status line keeps "Ожидание".
        SetItemEnabled(N26, false);
    }
}

void TForm1::N17Click(QObject* /*Sender*/) {
    ComPort2->open();
    ReadAllReference();
}

void TForm1::N16Click(QObject* /*Sender*/) {
    try {
        ComPort1->open();
    } catch (...) {
        devicePanel_->ShowStatus(Tr(deln::text::kDeviceOpenFailed));
        return;
    }
    try {
        ComPort2->open();
    } catch (...) {
        devicePanel_->ShowStatus(Tr(deln::text::kReferenceOpenFailed));
        return;
    }
    SetItemEnabled(N20, true);
    try {
        ReadAllDevice();  // a short pass still counts as connected here
        SetItemEnabled(N21, true);
        SetItemEnabled(N26, true);
    } catch (...) {
        devicePanel_->ShowStatus(Tr(deln::text::kDeviceNotConnected));
    }
    try {
        ReadAllReference();
    } catch (...) {
        referencePanel_->ShowStatus(Tr(deln::text::kDeviceNotConnected));
    }
}

void TForm1::N20Click(QObject* /*Sender*/) {
    ComPort1->close();
    ComPort2->close();
    ClearDeviceView();
    ClearReferenceView();
    SetItemEnabled(N20, false);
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
        devicePanel_->ShowStatus(Tr(deln::text::kLinkOk));
    }
    // The replies of this tick are shown before it ends.
    QCoreApplication::processEvents();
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
            devicePanel_->ShowStatus(Tr(deln::text::kLinkFailed));
        }
    });
    deln::ParameterWriteIo io;
    // The placeholder is shown translated; the write knows it by its source text.
    io.cell = [this](int row) {
        const QString cell = StringGrid3->cell(1, row);
        return cell == Tr(deln::kNotRead) ? std::string(deln::kNotRead) : cell.toStdString();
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

void TForm1::N19Click(QObject* /*Sender*/) {
    if (const auto refusal = deln::CaptureRefusal(DeviceRecord)) {
        N19->setText(Tr(*refusal));
        return;
    }
    for (QLineEdit* e : {Edit10, Edit11, Edit7, Edit22}) {
        deln::ShowValue(e, Q(deln::kCaptureWaiting));
    }
    // Short writes are not looked at: a meter that does not answer keeps its capture open.
    SendFrame(deln::Command::Read, deln::reg::kLastPoint, ComPort1, nullptr, 0);
    SendFrame(deln::Command::Read, deln::reg::kLastPoint, ComPort2, nullptr, 0);
    deln::MarkCapturePending(DeviceRecord, ReferenceRecord);
}

void TForm1::N23Click(QObject* /*Sender*/) {
    const deln::AnalysisResult result = calibration_->Analyse(
        [this](int row) { return StringGrid1->cell(1, row).toStdString(); },
        [this](int row) { return StringGrid3->cell(1, row).toStdString(); }, Model);
    if (!result.mathErrors.empty()) {
        ShowMessage(Tr(result.mathErrors.Message()));
    }
}

void TForm1::N24Click(QObject* /*Sender*/) {
    ShowCalibrationProgress(deln::ResetCalibration(DeviceRecord, ReferenceRecord));
    ClearSeries(deln::series::kUnused);
    ClearSeries(deln::series::kDevice);
    ClearSeries(deln::series::kModel);
    ClearDeviceView();
    ClearReferenceView();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && Chart1 != nullptr && watched == Chart1->viewport()) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QPoint at = move->position().toPoint();
        RunGuarded(
            [this, move, at] { Chart1MouseMove(Chart1, move->modifiers(), at.x(), at.y()); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Chart1MouseMove(QObject* /*Sender*/, Qt::KeyboardModifiers /*Shift*/, int X, int Y) {
    calibration_->Chart().ShowReadout(QPoint(X, Y));
}

deln::CalibrationReport TForm1::Report(const QDateTime& when) const {
    return calibration_->Report(when, *StringGrid1, referencePanel_->IdentityShown());
}

void TForm1::SaveReport(const QString& path, const QDateTime& when) const {
    deln::SaveReportCsv(path, Report(when), DecimalSeparator());
}

void TForm1::PrintReport(QPrinter& printer, const QDateTime& when) const {
    deln::PrintReport(printer, Report(when), calibration_->Chart());
}

QPrinter* TForm1::ReportPrinter() {
    if (!reportPrinter_) {
        reportPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return reportPrinter_.get();
}

void TForm1::N2Click(QObject* /*Sender*/) {
    QPrintDialog dialog(ReportPrinter(), this);
    if (dialog.exec() == QDialog::Accepted) {
        PrintReport(*ReportPrinter(), QDateTime::currentDateTime());
    }
}

void TForm1::SaveReportClick(QObject* /*Sender*/) {
    const QString name = QStringLiteral("calibration-%1-%2.csv")
                             .arg(DeviceRecord.serialNumber)
                             .arg(QDate::currentDate().toString(Qt::ISODate));
    const QString path = QFileDialog::getSaveFileName(this, tr("Сохранить отчёт"), name,
                                                      QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) {
        SaveReport(path, QDateTime::currentDateTime());
    }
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
