// The form of the main window: its ports and timers, who observes what, and the main menu with
// its shortcut keys. The controls themselves are built in main_window_controls.cpp; what they do
// is in main_window.cpp.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTimer>
#include <stdexcept>

#include "app/calibration/calibration_view.h"
#include "app/calibration/capture_control.h"
#include "app/dialogs/configuration_files.h"
#include "app/main_window.h"
#include "app/trend/trend_feed.h"
#include "app/widgets/com_led.h"
#include "app/widgets/fonts.h"
#include "app/widgets/menu_shortcuts.h"
#include "app/widgets/meter_panel.h"
#include "app/widgets/string_grid.h"
#include "calib/captions.h"
#include "service/journal/window_journal.h"
#include "service/line_service.h"
#include "service/port/com_data_packet.h"
#include "service/port/line_channel.h"
#include "service/port/serial_port.h"
#include "service/session/session.h"
#include "service/text/texts.h"

namespace {

// A null port throws here, in the initializer list, before the constructor body has made the
// window the parent of either port. LineService and the port members then hold a pointer that is
// never null.
deln::SerialPort* Required(deln::SerialPort* port) {
    if (port == nullptr) {
        throw std::invalid_argument("TForm1 needs both ports");
    }
    return port;
}

}  // namespace

// The initializers depend on each other: device_ and reference_ take references into *session_,
// and the packet and record members are read out of those objects. C++ initializes members in the
// order the class declares them, not in the order written here, so session_ must be declared
// before the two services, and these before ComDataPacket1 and ComDataPacket2.
TForm1::TForm1(deln::SerialPort* comPort1, deln::SerialPort* comPort2, QWidget* parent)
    : QMainWindow(parent),
      session_(std::make_unique<deln::Session>(deln::kDevicePanel.statusAtStart,
                                               deln::kReferencePanel.statusAtStart)),
      device_(std::make_unique<deln::LineService>(Required(comPort1), session_->Device(),
                                                  "ComDataPacket1", this)),
      reference_(std::make_unique<deln::LineService>(Required(comPort2), session_->Reference(),
                                                     "ComDataPacket2", this)),
      ComPort1(comPort1),
      ComPort2(comPort2),
      ComDataPacket1(device_->Channel().Packets()),
      ComDataPacket2(reference_->Channel().Packets()),
      DeviceRecord(session_->Device().Record()),
      ReferenceRecord(session_->Reference().Record()),
      CalPoints(session_->Calibration().Points()),
      Model(session_->Calibration().Model()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr("   Настройка параметров  ДЕЛН 4020 Ex"));
    setFont(deln::WindowFont());

    // As their parent the window deletes the ports, and it does so in the base class destructor.
    // The members, device_ and reference_ among them, are destroyed before that, so the services
    // go while their ports still exist.
    ComPort1->setParent(this);
    ComPort2->setParent(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComPort2->setObjectName(QStringLiteral("ComPort2"));
    // The message of a lost port waits for the event loop, like received data.
    connect(ComPort1, &deln::SerialPort::vanished, this, &TForm1::PortVanished,
            Qt::QueuedConnection);
    // The reference port has this queued message alone. The device port is also connected directly
    // to DevicePortLost below, which ends the poll if one is on.
    connect(ComPort2, &deln::SerialPort::vanished, this, &TForm1::PortVanished,
            Qt::QueuedConnection);
    // The poll stops at once, before another tick can meet the closed port.
    connect(ComPort1, &deln::SerialPort::vanished, this, &TForm1::DevicePortLost);

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Only the interval of one second is set here. ReadAllDevice starts Timer1 after a pass that
    // was done in full, and ReadAllReference starts Timer2 after a pass that was done.
    for (QTimer* t : {Timer1, Timer2}) {
        t->setInterval(1000);
    }
    // Timer1Timer hands the same timer1MessageOpen_ to Guarded for the end of its pass, so an
    // error in the tick itself and one that comes later from its pass share one flag. Timer2 has
    // its own.
    connect(Timer1, &QTimer::timeout, this,
            [this] { RunTick(Timer1, &TForm1::Timer1Timer, timer1MessageOpen_); });
    connect(Timer2, &QTimer::timeout, this,
            [this] { RunTick(Timer2, &TForm1::Timer2Timer, timer2MessageOpen_); });

    // The controls and the menu come before ObserveSession, which connects to Edit12, CheckBox1
    // and the panels at once and calls ShowLinkState at its end.
    BuildControls();
    BuildMenu();
    BuildMenuExtras();
    ObserveSession();

    // A pass that ends within a moment (a poll tick) does not flash the button.
    stopShown_ = new QTimer(this);
    stopShown_->setSingleShot(true);
    // Both channels share this timer, and start() on a running timer begins the 300 ms again. If
    // the second line becomes busy 200 ms after the first, ShowLinesBusy is called 500 ms after
    // the first one began.
    stopShown_->setInterval(300);
    connect(stopShown_, &QTimer::timeout, this, &TForm1::ShowLinesBusy);
    for (deln::LineChannel* channel : {&device_->Channel(), &reference_->Channel()}) {
        connect(channel, &deln::LineChannel::busyChanged, this, [this](bool busy) {
            if (busy) {
                stopShown_->start();
                return;
            }
            ShowLinesBusy();
            // One handler serves both channels, so the end of a pass on one says nothing about the
            // other. A close that was put off waits until LinesBusy() is false too.
            if (closeWhenFree_ && !LinesBusy()) {
                // After the pass's own end has been shown.
                QTimer::singleShot(0, this, &TForm1::close);
            }
        });
    }

    // ResetWindow calls FormCreate again on a living window, so whatever it does must bear being
    // repeated.
    FormCreate(this);
    CentreOnScreen();
}

void TForm1::ObserveSession() {
    // The channels get a function, not a number: it asks the session when it is called, so a
    // number edited later needs no new SetDeviceNumber.
    const auto deviceNumber = [this] { return session_->Number(); };
    device_->Channel().SetDeviceNumber(deviceNumber);
    reference_->Channel().SetDeviceNumber(deviceNumber);
    // The number and "Цикл" live in the session; the controls show and edit them.
    connect(Edit12, &QLineEdit::textChanged, this,
            [this](const QString& text) { session_->SetNumberText(text.toStdString()); });
    connect(session_.get(), &deln::Session::numberChanged, this, [this](const std::string& text) {
        const QString shown = QString::fromStdString(text);
        // The comparison ends the circle from edit to session and back. When "12" is typed on to
        // "127", the session's "127" is already shown and setText, which would move the cursor to
        // the end, is not called. A number chosen in the bus scan differs from the shown text and
        // is written in.
        if (Edit12->text() != shown) {
            Edit12->setText(shown);
        }
    });
    // Edit12 got its first text before the connection above existed, so that text is handed to the
    // session once by hand.
    session_->SetNumberText(Edit12->text().toStdString());
    // The pair cannot run in a circle, because setChecked with an unchanged state emits no
    // toggled. The way back lets SetPolling(false) in ResetWindow or N26Click clear the box.
    connect(CheckBox1, &QCheckBox::toggled, session_.get(), &deln::Session::SetPolling);
    connect(session_.get(), &deln::Session::pollingChanged, CheckBox1, &QCheckBox::setChecked);
    for (auto [channel, panel] : {std::pair{&device_->Channel(), devicePanel_.get()},
                                  std::pair{&reference_->Channel(), referencePanel_.get()}}) {
        panel->Observe(channel->Line());
        connect(channel, &deln::LineChannel::writing, panel->transmitLamp, &deln::ComLed::flash);
        connect(channel->Port(), &deln::SerialPort::received, panel->receiveLamp,
                [lamp = panel->receiveLamp] { lamp->flash(); });
    }
    // A last measured point goes on to the calibration.
    connect(&session_->Device(), &deln::MeterLine::replied, this,
            [this](const deln::DecodeResult& r) {
                // Replies without a last point leave the calibration alone. The four values go on
                // in the order they were decoded, here and for the reference below.
                if (r.lastPoint) {
                    const auto& v = *r.lastPoint;
                    AcceptDevicePoint(v[0], v[1], v[2], v[3]);
                }
            });
    connect(&session_->Reference(), &deln::MeterLine::replied, this,
            [this](const deln::DecodeResult& r) {
                if (r.lastPoint) {
                    const auto& v = *r.lastPoint;
                    AcceptReferencePoint(v[0], v[1], v[2], v[3]);
                }
            });
    connect(&session_->Calibration(), &deln::CalibrationSession::progressChanged, this,
            &TForm1::ShowCalibrationProgress);
    connect(session_.get(), &deln::Session::linkChanged, this, &TForm1::ShowLinkState);
    // linkChanged reports later changes only, so the state at the start is shown by this call,
    // with all five flags set.
    ShowLinkState(session_->Link(), deln::MenuEnabling{true, true, true, true, true});
}

// Without a menu the new one goes on the menu bar. For the name "N5" the action is called "N5" and
// its submenu "N5Menu". The action is stored through item before the return, so the caller can
// pass it as the parent of the next entries.
QMenu* TForm1::AddMenu(QMenu* menu, QAction* parent, const char* name, const QString& caption,
                       QAction** item) {
    QMenu* sub = menu ? menu->addMenu(caption) : MainMenu1->addMenu(caption);
    sub->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
    *item = sub->menuAction();
    (*item)->setObjectName(QLatin1String(name));
    shortcuts_->addItem(*item, parent, true);
    return sub;
}

QAction* TForm1::AddItem(QMenu* menu, QAction* parent, const char* name, const QString& caption,
                         void (TForm1::*handler)(QObject*), const QKeySequence& key) {
    QAction* a = menu ? menu->addAction(caption) : MainMenu1->addAction(caption);
    a->setObjectName(QLatin1String(name));
    // To addAction "-" is ordinary text; the action becomes a line only through setSeparator.
    if (caption == QStringLiteral("-")) {
        a->setSeparator(true);
    }
    if (!key.isEmpty()) {
        a->setShortcut(key);
    }
    shortcuts_->addItem(a, parent, true);
    if (handler != nullptr) {
        // The handler receives its own action as Sender. It runs inside RunGuarded because an
        // exception must not pass through Qt's signal delivery, and some handlers leave theirs
        // uncaught: N17Click opens ComPort2 without a try.
        connect(a, &QAction::triggered, this,
                [this, a, handler] { RunGuarded([this, a, handler] { (this->*handler)(a); }); });
    }
    return a;
}

void TForm1::BuildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // AddMenu and AddItem use both MainMenu1 and shortcuts_, so these two must be set before the
    // first entry.
    shortcuts_ = new deln::MenuShortcuts(this);

    QMenu* file = AddMenu(nullptr, nullptr, "N1", tr("Файл"), &N1);
    N2 = AddItem(file, N1, "N2", tr("Печатать ..."), &TForm1::N2Click);
    SaveReportItem =
        AddItem(file, N1, "SaveReport", tr("Сохранить отчёт ..."), &TForm1::SaveReportClick);
    SaveConfigItem =
        AddItem(file, N1, "SaveConfig", tr("Сохранить конфигурацию ..."), &TForm1::SaveConfigClick);
    LoadConfigItem =
        AddItem(file, N1, "LoadConfig", tr("Загрузить конфигурацию ..."), &TForm1::LoadConfigClick);
    CompareConfigItem = AddItem(file, N1, "CompareConfig", tr("Сравнить с прибором ..."),
                                &TForm1::CompareConfigClick);
    JournalItem = AddItem(file, N1, "Journal", tr("Журнал ..."), &TForm1::JournalClick);
    N3 = AddItem(file, N1, "N3", QStringLiteral("-"), nullptr);
    N4 = AddItem(file, N1, "N4", tr("Выход"), &TForm1::N4Click);

    QMenu* calibration = AddMenu(nullptr, nullptr, "N5", tr("Калибровка"), &N5);
    QMenu* source = AddMenu(calibration, N5, "N6", tr("Исходные данные"), &N6);
    N19 = AddItem(source, N6, "N19", deln::Tr(deln::kNextPointCaptions[0]), &TForm1::N19Click,
                  QKeySequence(Qt::CTRL | Qt::Key_G));
    QMenu* calibrate = AddMenu(calibration, N5, "N7", tr("Калибровать"), &N7);
    N23 = AddItem(calibrate, N7, "N23", tr("Сравнительный анализ"), &TForm1::N23Click,
                  QKeySequence(Qt::CTRL | Qt::Key_E));
    N25 = AddItem(calibrate, N7, "N25", QStringLiteral("-"), nullptr);
    N24 = AddItem(calibrate, N7, "N24", tr("Калибровать прибор"), &TForm1::N24Click);

    QMenu* link = AddMenu(nullptr, nullptr, "N11", tr("Связь"), &N11);
    QMenu* reference = AddMenu(link, N11, "N12", tr("Эталонный прибор"), &N12);
    N14 = AddItem(reference, N12, "N14", tr("Параметры связи"), &TForm1::N14Click);
    N17 = AddItem(reference, N12, "N17", tr("Считать начальные данные"), &TForm1::N17Click,
                  QKeySequence(Qt::Key_F2));
    N22 = AddItem(reference, N12, "N22", tr("Разорвать связь"), &TForm1::N22Click);
    QMenu* device = AddMenu(link, N11, "N13", tr("Прибор"), &N13);
    N15 = AddItem(device, N13, "N15", tr("Параметры связи"), &TForm1::N15Click);
    N18 = AddItem(device, N13, "N18", tr("Считать  данные"), &TForm1::N18Click,
                  QKeySequence(Qt::Key_F1));
    // F1 alone reads the device and Ctrl+F1 writes it. N26Click turns back while a command is
    // under way on the line, and switches the poll off before it writes.
    N26 = AddItem(device, N13, "N26", tr("Записать  в прибор"), &TForm1::N26Click,
                  QKeySequence(Qt::CTRL | Qt::Key_F1));
    N21 = AddItem(device, N13, "N21", tr("Разорвать связь"), &TForm1::N21Click);
    ScanItem = AddItem(link, N11, "ScanItem", tr("Поиск приборов ..."), &TForm1::ScanClick);
    N16 = AddItem(link, N11, "N16", tr("Установить соединение с приборами"), &TForm1::N16Click,
                  QKeySequence(Qt::CTRL | Qt::Key_C));
    N20 = AddItem(link, N11, "N20", tr("Разорвать соединение с приборами "), &TForm1::N20Click);

    // With no menu given, this is a command directly on the menu bar.
    N8 = AddItem(nullptr, nullptr, "N8", tr("О программе ..."), &TForm1::N8Click);

    // Hiding N5 or N12 takes the whole submenu out of sight with it, for N12 the entries N14, N17
    // and N22. The actions stay alive and connected, so the pointers remain valid and
    // setVisible(true) brings them back.
    for (QAction* item : {N2, SaveReportItem, N5, N12, N16, N20}) {
        item->setVisible(false);
    }
}
