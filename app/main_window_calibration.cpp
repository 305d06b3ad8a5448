// The calibration behind the façade: the captures and the analysis, starting over, the chart's
// read-out, and the calibration report saved or printed. The work is the session's and the
// calibration view's; these are the handlers under their form names.

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <QChartView>

#include "app/calibration/calibration_chart.h"
#include "app/calibration/calibration_view.h"
#include "app/calibration/capture_control.h"
#include "app/calibration/report_printer.h"
#include "app/dialogs/conditions_dialog.h"
#include "app/main_window.h"
#include "app/trend/trend_feed.h"
#include "calib/captions.h"
#include "link/registers.h"
#include "service/journal/window_journal.h"
#include "service/line_service.h"
#include "service/port/line_channel.h"
#include "service/port/serial_port.h"
#include "service/session/session.h"
#include "service/session/session_report.h"
#include "service/text/texts.h"

using deln::Tr;

void TForm1::AcceptDevicePoint(float speed, float overheat, float third, float fourth) {
    const deln::PointOutcome outcome = session_->Calibration().AcceptDevicePoint(
        {speed, overheat, third, fourth}, DecimalSeparator());
    session_->Device().ShowPoint(outcome.speedText, outcome.overheatText);
}

void TForm1::AcceptReferencePoint(float speed, float overheat, float third, float fourth) {
    const deln::PointOutcome outcome = session_->Calibration().AcceptReferencePoint(
        {speed, overheat, third, fourth}, DecimalSeparator());
    session_->Reference().ShowPoint(outcome.speedText, outcome.overheatText);
}

void TForm1::ShowCalibrationProgress(const deln::Progress& progress) {
    N19->setText(Tr(progress.caption));
}

void TForm1::ClearPoints() {
    session_->Calibration().StartOver();
}

void TForm1::N19Click(QObject* /*Sender*/) {
    if (!LineFree(*device_) || !LineFree(*reference_)) {
        return;
    }
    deln::CalibrationSession& calibration = session_->Calibration();
    if (const auto refusal = calibration.CaptureRefusal()) {
        N19->setText(Tr(*refusal));
        return;
    }
    if (calibration.Capturing()) {
        return;  // one capture at a time; Esc gives it up
    }
    session_->Device().ShowPoint(deln::kCaptureWaiting, deln::kCaptureWaiting);
    session_->Reference().ShowPoint(deln::kCaptureWaiting, deln::kCaptureWaiting);
    if (capture_->Start()) {
        return;  // under its conditions: the tick asks, the replies make the point
    }
    // Short writes are not looked at: a meter that does not answer keeps its capture open. Both
    // requests wait behind a poll tick under way; the capture is open before either reply can
    // be handled.
    SendFrame(deln::Command::Read, deln::reg::kLastPoint, ComPort1, nullptr, 0);
    SendFrame(deln::Command::Read, deln::reg::kLastPoint, ComPort2, nullptr, 0);
    calibration.MarkCapturePending();
}

void TForm1::BuildMenuExtras() {
    capture_ = std::make_unique<deln::CaptureControl>(session_->Calibration());
    capture_->SetRequest([this] { RunGuarded([this] { RequestLastPoints(); }); });
    QMenu* calibration = N5->menu();
    ConditionsItem = AddItem(calibration, N5, "ConditionsItem", tr("Условия калибровки ..."),
                             &TForm1::ConditionsClick);
    AsLeftItem = AddItem(calibration, N5, "AsLeftItem", tr("Калибровка после регулировки"),
                         &TForm1::AsLeftClick);
    SetItemEnabled(AsLeftItem, false);
    connect(&session_->Calibration(), &deln::CalibrationSession::changed, this,
            [this] { SetItemEnabled(AsLeftItem, session_->Calibration().AsLeftAvailable()); });

    trend_ = std::make_unique<deln::TrendFeed>(session_->Device(), session_->Reference());
    trend_->SetMeterNumber([this] { return QString::fromStdString(session_->NumberText()); });
    connect(session_.get(), &deln::Session::numberChanged, trend_.get(),
            [this] { trend_->NumberChanged(); });
    QMenu* file = N1->menu();
    TrendItem = AddItem(file, N1, "TrendItem", tr("Тренд ..."), &TForm1::TrendClick);
    file->removeAction(TrendItem);  // beside the journal, before the separator
    file->insertAction(N3, TrendItem);
}

void TForm1::RequestLastPoints() {
    // A line that a poll reads once a second, or that is busy with a command, is not asked.
    if (!session_->Polling() && !device_->Channel().Busy() && ComPort1->isOpen()) {
        SendFrame(deln::Command::Read, deln::reg::kLastPoint, ComPort1, nullptr, 0);
    }
    if (!Timer2->isActive() && !reference_->Channel().Busy() && ComPort2->isOpen()) {
        SendFrame(deln::Command::Read, deln::reg::kLastPoint, ComPort2, nullptr, 0);
    }
}

void TForm1::ConditionsClick(QObject* /*Sender*/) {
    deln::ConditionsDialog dialog(session_->Calibration().Conditions(), this);
    if (dialog.exec() == QDialog::Accepted) {
        session_->Calibration().SetConditions(dialog.Conditions());
    }
}

void TForm1::AsLeftClick(QObject* /*Sender*/) {
    session_->Calibration().StartAsLeft(DecimalSeparator());
}

void TForm1::N23Click(QObject* /*Sender*/) {
    const deln::AnalysisResult result = session_->Calibration().Analyse(DecimalSeparator());
    if (journal_) {
        journal_->RecordCalibration(false);
    }
    if (!result.mathErrors.empty()) {
        ShowMessage(Tr(result.mathErrors.Message()));
    }
}

void TForm1::N24Click(QObject* /*Sender*/) {
    // Each view's emptying starts the calibration over too.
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
    return deln::SessionReport(*session_, when, DecimalSeparator());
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
