#pragma once

// The main window as the engineer sees it, and the façade over the session and the rooms that
// do the work. The session (service/session/) holds what the meters reported, the pending edits,
// the calibration and the link state; the views (the two meter panels, the calibration view and the
// menu) observe it. Every control, menu item and handler keeps its form name here, so the
// controls are members that point into the rooms and the handlers are short forwards. Rules
// about bytes, numbers and texts live in the plain code of link/, params/, calib/ and config/.

#include <QKeySequence>
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/form_controls.h"
#include "calib/model.h"
#include "calib/points.h"
#include "calib/report.h"
#include "link/decode.h"
#include "link/device_data.h"
#include "link/frame.h"
#include "link/framer.h"
#include "link/trace.h"
#include "service/port/line_pass.h"
#include "service/session/menu_state.h"

QT_BEGIN_NAMESPACE
class QAction;
class QCloseEvent;
class QChartView;
class QDateTime;
class QPrinter;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTimer;
QT_END_NAMESPACE

class TForm2;

namespace deln {
class CalibrationView;
class CaptureControl;
class TrendFeed;
class ComDataPacket;
class ComLed;
class ConfigurationFiles;
class JournalKeeper;
class WindowJournal;
class LineChannel;
class LineService;
class MenuShortcuts;
class MeterLine;
class MeterPanel;
class SerialPort;
class Session;
class StringGrid;
class UpDown;
}  // namespace deln

class TForm1 : public QMainWindow, public TForm1Controls {
    Q_OBJECT

    // The session holds the meters' records and the calibration; declared first, so the
    // channels and the members below can refer to it.
    std::unique_ptr<deln::Session> session_;
    std::unique_ptr<deln::LineService> device_;
    std::unique_ptr<deln::LineService> reference_;

  public:
    // The window takes ownership of both ports. The program passes QSerialPort-backed ones,
    // tests in-memory ones. Neither is opened here.
    TForm1(deln::SerialPort* comPort1, deln::SerialPort* comPort2, QWidget* parent = nullptr);
    ~TForm1() override;

    // The calibration view (--calibration): the calibration menu, the reference meter with its
    // status line, lamps and progress beside the device, the chart with its read-out, the point
    // table and the composition grid under them.
    void ShowCalibrationView();

    // Start-up: opens ComPort1; a port that will not open shows its message once, stays closed,
    // and start-up goes on.
    void OpenAtStart();
    void SetAboutWindow(TForm2* form) { Form2 = form; }
    // The line trace (--trace FILE): every frame written and every packet received on either
    // port goes to it.
    void SetTrace(std::unique_ptr<deln::TraceFile> trace);
    // The journal (--journal FILE or postgresql://..., ChooseJournal): opened at the first entry.
    // Without it nothing is recorded and nothing is asked.
    void SetJournal(const QString& path);
    deln::WindowJournal* Journal() { return journal_.get(); }
    bool Ask(const QString& question);  // Yes or No, or the hook's answer where one is set
    void SetQuestionHook(std::function<bool(const QString&)> hook) {
        questionHook_ = std::move(hook);
    }

    // The default error display. Every menu command, button and timer handler runs through
    // RunGuarded: an error leaves the handler, its text is shown, and the program goes on.
    // `messageOpen`, where given, is true while that error's message box is open.
    void RunGuarded(const std::function<void()>& handler, bool* messageOpen = nullptr);
    // A modal message box with one OK button, or the hook where one is set (tests record there).
    void ShowMessage(const QString& text);
    void SetMessageHook(std::function<void(const QString&)> hook) {
        messageHook_ = std::move(hook);
    }

    // The program's own enabled flag of a menu item (hidden items keep theirs); shortcuts run an
    // item only while it and every item above it are enabled.
    void SetItemEnabled(QAction* item, bool enabled);
    bool ItemEnabled(QAction* item) const;

    // Builds one request frame for the device number in Edit12 and writes it to `port` in one
    // write, after what the line is carrying already. False when the port has already said the
    // write came out short; true when it went out in full or is still under way. Throws for a
    // device number that is not a whole number (nothing is written), a payload that does not fit
    // a frame, and for a port that is not open or fails at once; a failure that comes later is
    // shown by the error display.
    bool SendFrame(deln::Command command, std::uint8_t reg, deln::SerialPort* port,
                   const std::uint8_t* payload, int n);

    // The decimal separator of the user's locale, for every number shown or read.
    std::string DecimalSeparator() const;

    // --- The calibration report: what it holds now, as CSV in a file, and printed. Both throw
    // with a clear text when the file or printer fails.
    deln::CalibrationReport Report(const QDateTime& when) const;
    void SaveReport(const QString& path, const QDateTime& when) const;
    void PrintReport(QPrinter& printer, const QDateTime& when) const;
    QPrinter* ReportPrinter();  // the print dialog's, kept for the run with its choices
    deln::ConfigurationFiles& ConfigFiles() { return *configFiles_; }  // the files' room
    deln::Session& MeterSession() { return *session_; }  // records, edits, calibration
    // --- Read-all passes and the empty states of the views
    // Twelve read requests on ComPort1, ProgressBar1 advancing; the pass ends at the first short
    // write. `then` gets how it ended (under the error display), after the poll has started
    // where the pass went out whole.
    void ReadAllDevice(std::function<void(const deln::PassEnd&)> then);
    // The same on ComPort2 with ProgressBar3; short writes are not looked at.
    void ReadAllReference(std::function<void(const deln::PassEnd&)> then);
    // A pass runs or waits on either line.
    bool LinesBusy() const;
    // Esc and "Стоп": the passes on both lines end between two frames, "Цикл" stops, and each
    // line's status says what was not done.
    void StopClick(QObject* Sender);
    // The calibration starts over: point counts 0, captures closed, the chart and the table empty.
    void ClearPoints();
    void ClearDeviceView();
    void ClearReferenceView();
    // Start state for a new read: "Цикл" off, device edits and grids back to their start texts.
    void ResetWindow();
    // --- Handlers
    void FormCreate(QObject* Sender);
    void ComDataPacket1Packet(QObject* Sender, const deln::Packet& packet);
    void ComDataPacket2Packet(QObject* Sender, const deln::Packet& packet);
    // The last measured point of each meter (register 52).
    void AcceptDevicePoint(float speed, float overheat, float third, float fourth);
    void AcceptReferencePoint(float speed, float overheat, float third, float fourth);

    void N2Click(QObject* Sender);  // Печатать ...: the calibration report on a printer
    void N4Click(QObject* Sender);  // Выход
    void SaveReportClick(QObject* Sender);  // Сохранить отчёт ...: the report as CSV
    void N8Click(QObject* Sender);          // О программе ...
    void N14Click(QObject* Sender);         // port settings of ComPort2
    void N15Click(QObject* Sender);         // port settings of ComPort1
    void N16Click(QObject* Sender);         // connect to both meters
    void N17Click(QObject* Sender);         // read the reference meter
    void N18Click(QObject* Sender);         // read the device
    void N19Click(QObject* Sender);         // take a calibration point
    void N20Click(QObject* Sender);         // disconnect both
    void N21Click(QObject* Sender);         // empty the device view
    void N22Click(QObject* Sender);         // empty the reference view
    void N23Click(QObject* Sender);         // comparative analysis
    void N24Click(QObject* Sender);         // calibrate the device
    void N26Click(QObject* Sender);         // write the parameters
    void ScanClick(QObject* Sender);        // find the meters on the device line
    // The axis values under the mouse; X, Y in the chart's client pixels.
    void Chart1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void Button1Click(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void Timer2Timer(QObject* Sender);
    // The configuration file, forwarded to ConfigFiles()
    void SaveConfigClick(QObject* Sender);  // Сохранить конфигурацию ...: the last read
    void LoadConfigClick(QObject* Sender);  // Загрузить конфигурацию ...: into StringGrid3
    void CompareConfigClick(QObject* Sender);  // Сравнить с прибором ...: a file and the meter
    void JournalClick(QObject* Sender);  // Журнал ...: what was done to the meters
    // In "Калибровка": the conditions of the points, and the run after an adjustment
    void ConditionsClick(QObject* Sender);  // Условия калибровки ...
    void AsLeftClick(QObject* Sender);  // Калибровка после регулировки
    deln::CaptureControl& Capture() { return *capture_; }  // the conditions, a capture's tick
    void TrendClick(QObject* Sender);  // Тренд ...: the polled values against time
    deln::TrendFeed& Trend() { return *trend_; }
    // --- Components without a window
    deln::SerialPort* ComPort1;
    deln::SerialPort* ComPort2;
    deln::ComDataPacket* ComDataPacket1;
    deln::ComDataPacket* ComDataPacket2;
    QTimer* Timer1;
    QTimer* Timer2;
    TForm2* Form2 = nullptr;

    // The records of values read from each meter, kept by the session's meter lines.
    deln::DeviceData& DeviceRecord;
    deln::DeviceData& ReferenceRecord;
    // The calibration points of both meters and the last analysis's model inputs (the session's).
    deln::CalPoints& CalPoints;
    deln::ModelInputs& Model;
    void BuildCalibrationWidgets();  // the chart, its series, read-out and table, once

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A pass under way is stopped between two frames first; the window closes when both lines
    // are free.
    void closeEvent(QCloseEvent* event) override;

  private:
    void CentreOnScreen();
    // The controls by area of the form, in the order that gives the tab order and stacking.
    void BuildControls();
    void BuildRequestButton(QWidget* client);  // Button1
    void BuildNumberGroup(QWidget* client);    // the device number and "Цикл"
    void BuildFlowGroup(QWidget* client);      // "Текущие расходы"
    // The form's names of both meter panels' controls.
    void NamePanelControls();
    void BuildStopButton(QWidget* client);  // "Стоп" and Esc
    // The calibration view, its widgets named by the form's members once built.
    void BuildCalibrationView(QWidget* client);
    // Points the form members `device` and `reference` at the control `get` picks from each
    // meter panel.
    template <class Control, class Get>
    void NameControl(Control* TForm1Controls::*device, Control* TForm1Controls::*reference,
                     Get get);
    void BuildMenu();
    // The views observe the session: panels, lamps, the calibration's progress, the menu.
    void ObserveSession();
    QAction* AddItem(QMenu* menu, QAction* parent, const char* name, const QString& caption,
                     void (TForm1::*handler)(QObject*), const QKeySequence& key = {});
    QMenu* AddMenu(QMenu* menu, QAction* parent, const char* name, const QString& caption,
                   QAction** item);
    deln::LineChannel* ChannelOf(const deln::SerialPort* port) const;
    // The port settings dialog for one port.
    void PortSettings(deln::SerialPort* port);
    void PortVanished(const QString& message);
    // The device port went away: while the device poll runs, the same as a failed tick.
    void DevicePortLost();
    void FailedTick();
    // The menu items an event decides, as the link state enables them.
    void ShowLinkState(const deln::LinkState& state, const deln::MenuEnabling& decided);
    // Runs `step`; an error of the port or of the device number ends it and gives false. Any
    // other error goes on to the error display.
    static bool LineStep(const std::function<void()>& step);
    // Whether a pass ended well as far as the port and the device number go (LineStep's rule).
    static bool LineOk(const deln::PassEnd& end);
    // `then` under the error display, as a pass's end; `messageOpen` as for RunGuarded.
    deln::PassFinished Guarded(std::function<void(const deln::PassEnd&)> then,
                               bool* messageOpen = nullptr);
    // A command may go on the line: nothing but a poll tick runs or waits there. Otherwise the
    // line's status says it is busy.
    bool LineFree(deln::LineService& line);
    // A stopped pass: the line's status says what was not done. False for any other end.
    static bool Stopped(const deln::PassEnd& end, deln::MeterLine& line);
    static void PassWentWell(deln::MeterLine& line);  // a stop or refusal is said no more
    // Shows "Стоп" while either line is busy, a moment after it became so.
    void ShowLinesBusy();
    // A timer tick through the guard; held back while an error box of an earlier tick is open.
    void RunTick(QTimer* timer, void (TForm1::*handler)(QObject*), bool& messageOpen);
    // The caption of the capture item.
    void ShowCalibrationProgress(const deln::Progress& progress);
    // The menu items beyond the form's: the conditions and the run after an adjustment in
    // "Калибровка", "Тренд ..." in "Файл"; the rooms behind them.
    void BuildMenuExtras();
    // A capture under its conditions asks each meter no poll asks for its last point.
    void RequestLastPoints();

    deln::MenuShortcuts* shortcuts_;
    std::unique_ptr<deln::MeterPanel> devicePanel_;
    std::unique_ptr<deln::MeterPanel> referencePanel_;
    std::unique_ptr<deln::CalibrationView> calibration_;
    std::unique_ptr<deln::CaptureControl> capture_;
    std::unique_ptr<deln::TrendFeed> trend_;
    std::unique_ptr<deln::ConfigurationFiles> configFiles_;
    std::function<void(const QString&)> messageHook_;
    std::unique_ptr<QPrinter> reportPrinter_;
    std::unique_ptr<deln::TraceFile> trace_;
    std::function<bool(const QString&)> questionHook_;
    std::unique_ptr<deln::WindowJournal> journal_;  // declared after the session it watches
    // The journal cannot be used, or its server is back: the status line and standard error say.
    void JournalSays(const deln::MarkedText& text);
    // A write may go on: the journal records it (`journalRequired`: then a step it cannot take
    // stops the write), or the engineer chose to go on without it.
    bool WriteMayGoOn(bool& journalRequired);
    QTimer* stopShown_;  // "Стоп" appears only for a pass that lasts
    bool closeWhenFree_ = false;
    bool timer1MessageOpen_ = false;
    bool timer2MessageOpen_ = false;
};
