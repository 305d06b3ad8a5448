// The form of the main window: its controls at their designed places, the two meter panels and
// the calibration behind the members that name them, the calibration view's layout, and the
// main menu with its shortcut keys. What the controls do is in main_window.cpp.

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <stdexcept>

#include "app/calibration/calibration_chart.h"
#include "app/calibration/calibration_view.h"
#include "app/calibration/capture_control.h"
#include "app/dialogs/configuration_files.h"
#include "app/main_window.h"
#include "app/trend/trend_feed.h"
#include "app/widgets/com_led.h"
#include "app/widgets/fonts.h"
#include "app/widgets/form_builders.h"
#include "app/widgets/menu_shortcuts.h"
#include "app/widgets/meter_panel.h"
#include "app/widgets/string_grid.h"
#include "app/widgets/up_down.h"
#include "calib/captions.h"
#include "link/numtext.h"
#include "service/journal/window_journal.h"
#include "service/line_service.h"
#include "service/port/com_data_packet.h"
#include "service/port/line_channel.h"
#include "service/port/serial_port.h"
#include "service/session/session.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"

using deln::form::Q;

namespace {

constexpr int kClientWidth = 424;
constexpr int kClientHeight = 276;
constexpr int kFlowLeft = 78;  // right of the bold flow captions

deln::SerialPort* Required(deln::SerialPort* port) {
    if (port == nullptr) {
        throw std::invalid_argument("TForm1 needs both ports");
    }
    return port;
}

}  // namespace

template <class Control, class Get>
void TForm1::NameControl(Control* TForm1Controls::*device, Control* TForm1Controls::*reference,
                         Get get) {
    this->*device = get(*devicePanel_);
    this->*reference = get(*referencePanel_);
}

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

    ComPort1->setParent(this);
    ComPort2->setParent(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComPort2->setObjectName(QStringLiteral("ComPort2"));
    // The message of a lost port waits for the event loop, like received data.
    connect(ComPort1, &deln::SerialPort::vanished, this, &TForm1::PortVanished,
            Qt::QueuedConnection);
    connect(ComPort2, &deln::SerialPort::vanished, this, &TForm1::PortVanished,
            Qt::QueuedConnection);
    // The poll stops at once, before another tick can meet the closed port.
    connect(ComPort1, &deln::SerialPort::vanished, this, &TForm1::DevicePortLost);

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    for (QTimer* t : {Timer1, Timer2}) {
        t->setInterval(1000);
    }
    connect(Timer1, &QTimer::timeout, this,
            [this] { RunTick(Timer1, &TForm1::Timer1Timer, timer1MessageOpen_); });
    connect(Timer2, &QTimer::timeout, this,
            [this] { RunTick(Timer2, &TForm1::Timer2Timer, timer2MessageOpen_); });

    BuildControls();
    BuildMenu();
    BuildMenuExtras();
    ObserveSession();

    // A pass that ends within a moment (a poll tick) does not flash the button.
    stopShown_ = new QTimer(this);
    stopShown_->setSingleShot(true);
    stopShown_->setInterval(300);
    connect(stopShown_, &QTimer::timeout, this, &TForm1::ShowLinesBusy);
    for (deln::LineChannel* channel : {&device_->Channel(), &reference_->Channel()}) {
        connect(channel, &deln::LineChannel::busyChanged, this, [this](bool busy) {
            if (busy) {
                stopShown_->start();
                return;
            }
            ShowLinesBusy();
            if (closeWhenFree_ && !LinesBusy()) {
                // After the pass's own end has been shown.
                QTimer::singleShot(0, this, &TForm1::close);
            }
        });
    }

    FormCreate(this);
    CentreOnScreen();
}

void TForm1::ObserveSession() {
    const auto deviceNumber = [this] { return session_->Number(); };
    device_->Channel().SetDeviceNumber(deviceNumber);
    reference_->Channel().SetDeviceNumber(deviceNumber);
    // The number and "Цикл" live in the session; the controls show and edit them.
    connect(Edit12, &QLineEdit::textChanged, this,
            [this](const QString& text) { session_->SetNumberText(text.toStdString()); });
    connect(session_.get(), &deln::Session::numberChanged, this, [this](const std::string& text) {
        const QString shown = QString::fromStdString(text);
        if (Edit12->text() != shown) {
            Edit12->setText(shown);
        }
    });
    session_->SetNumberText(Edit12->text().toStdString());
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
    ShowLinkState(session_->Link(), deln::MenuEnabling{true, true, true, true, true});
}

void TForm1::BuildControls() {
    using deln::form::Edit;
    using deln::form::EditKind;
    using deln::form::Group;
    using deln::form::Label;
    using deln::form::Name;
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    devicePanel_ = std::make_unique<deln::MeterPanel>(client, deln::kDevicePanel);
    devicePanel_->compositionGroup->hide();  // shown in the calibration view

    // Lies wholly under "Текущие расходы": reachable by the Tab key only.
    Button1 = new QPushButton(QStringLiteral("Button1"), client);
    // Its caption is the designer's default, so a screen reader says what it does instead.
    Name(Button1, "Button1", tr("Проверочный запрос"));
    Button1->setGeometry(96, 144, 57, 25);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button1Click(Button1); }); });

    GroupBox11 = Group(client, "GroupBox11", {16, 184, 177, 49}, tr("Вызаваемый прибор"));
    Edit12 = Edit(GroupBox11, "Edit12", {24, 16, 49, 21}, QStringLiteral("1"), EditKind::Typing,
                  tr("Номер прибора"));
    CheckBox1 = new QCheckBox(tr("Цикл"), GroupBox11);
    Name(CheckBox1, "CheckBox1");
    CheckBox1->setGeometry(112, 16, 60, 17);  // room for the bold caption
    UpDown1 = new deln::UpDown(Edit12, 1, 100, 1, GroupBox11);
    Name(UpDown1, "UpDown1", tr("Номер прибора"));
    UpDown1->setGeometry(73, 16, 15, 21);

    GroupBox12 = Group(client, "GroupBox12", {16, 80, 177, 105}, tr("Текущие расходы"));
    Label7 = Label(GroupBox12, "Label7", QPoint{8, 24}, tr("Обьемный"));
    Label8 = Label(GroupBox12, "Label8", QPoint{8, 48}, tr("Суточный "));
    Label9 = Label(GroupBox12, "Label9", QPoint{8, 72}, tr("Месячный"));
    const QString noFlow =
        QStringLiteral(" ") + Q(deln::text::NoValue(deln::form::DecimalSeparator()));
    const auto flow = [&](const char* name, int top, const QString& said) {
        return Edit(GroupBox12, name, {kFlowLeft, top, 169 - kFlowLeft, 21}, noFlow,
                    EditKind::ReadOnlyValue, said);
    };
    Edit13 = flow("Edit13", 24, tr("Текущие расходы, обьемный"));
    Edit14 = flow("Edit14", 48, tr("Текущие расходы, суточный"));
    Edit15 = flow("Edit15", 72, tr("Текущие расходы, месячный"));
    devicePanel_->SetFlowEdits(Edit13, Edit14, Edit15);

    // Never shown in the main view, but they hold values like the others.
    referencePanel_ = std::make_unique<deln::MeterPanel>(client, deln::kReferencePanel);
    // The form's names of both panels' controls: the device's, the reference meter's.
    using deln::MeterPanel;
    NameControl(&TForm1::GroupBox2, &TForm1::GroupBox1,
                [](const MeterPanel& p) { return p.group; });
    NameControl(&TForm1::Label2, &TForm1::Label1, [](const MeterPanel& p) { return p.identity; });
    NameControl(&TForm1::GroupBox4, &TForm1::GroupBox5,
                [](const MeterPanel& p) { return p.clockGroup; });
    NameControl(&TForm1::Label29, &TForm1::Label3,
                [](const MeterPanel& p) { return p.clockLabels[0]; });
    NameControl(&TForm1::Label30, &TForm1::Label4,
                [](const MeterPanel& p) { return p.clockLabels[1]; });
    NameControl(&TForm1::Edit23, &TForm1::Edit3, [](const MeterPanel& p) { return p.clock[0]; });
    NameControl(&TForm1::Edit24, &TForm1::Edit4, [](const MeterPanel& p) { return p.clock[1]; });
    NameControl(&TForm1::Edit25, &TForm1::Edit5, [](const MeterPanel& p) { return p.clock[2]; });
    NameControl(&TForm1::Edit26, &TForm1::Edit8, [](const MeterPanel& p) { return p.clock[3]; });
    NameControl(&TForm1::Edit28, &TForm1::Edit6, [](const MeterPanel& p) { return p.clock[4]; });
    NameControl(&TForm1::Edit29, &TForm1::Edit9, [](const MeterPanel& p) { return p.clock[5]; });
    NameControl(&TForm1::GroupBox7, &TForm1::GroupBox6,
                [](const MeterPanel& p) { return p.compositionGroup; });
    NameControl(&TForm1::StringGrid1, &TForm1::StringGrid2,
                [](const MeterPanel& p) { return p.composition; });
    NameControl(&TForm1::GroupBox8, &TForm1::GroupBox9,
                [](const MeterPanel& p) { return p.parameterGroup; });
    NameControl(&TForm1::StringGrid3, &TForm1::StringGrid4,
                [](const MeterPanel& p) { return p.parameters; });
    NameControl(&TForm1::GroupBox3, &TForm1::GroupBox10,
                [](const MeterPanel& p) { return p.lastPointGroup; });
    NameControl(&TForm1::Label21, &TForm1::Label5,
                [](const MeterPanel& p) { return p.lastPointLabels[0]; });
    NameControl(&TForm1::Label26, &TForm1::Label6,
                [](const MeterPanel& p) { return p.lastPointLabels[1]; });
    NameControl(&TForm1::Edit7, &TForm1::Edit10, [](const MeterPanel& p) { return p.speed; });
    NameControl(&TForm1::Edit22, &TForm1::Edit11, [](const MeterPanel& p) { return p.overheat; });
    NameControl(&TForm1::ComLed1, &TForm1::ComLed5,
                [](const MeterPanel& p) { return p.transmitLamp; });
    NameControl(&TForm1::ComLed2, &TForm1::ComLed6,
                [](const MeterPanel& p) { return p.receiveLamp; });
    NameControl(&TForm1::ProgressBar1, &TForm1::ProgressBar3,
                [](const MeterPanel& p) { return p.progress; });
    NameControl(&TForm1::Edit1, &TForm1::Edit2, [](const MeterPanel& p) { return p.status; });
    referencePanel_->SetVisible(false);

    // Shown beside the device's status line while a pass lasts; Esc does the same anywhere in
    // the window.
    StopButton = new QPushButton(tr("Стоп"), client);
    Name(StopButton, "StopButton", tr("Остановить обмен"));
    StopButton->resize(60, Edit1->height());
    StopButton->hide();
    connect(StopButton, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { StopClick(StopButton); }); });
    // Esc also gives up a capture that waits for the flow.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { RunGuarded([this] { StopClick(this); }); });

    configFiles_ = std::make_unique<deln::ConfigurationFiles>(
        this, session_->Device(), StringGrid3, StringGrid1,
        [this](const QString& text) { ShowMessage(text); });

    calibration_ = std::make_unique<deln::CalibrationView>(client, this, session_->Calibration(),
                                                           session_->Device());
    calibration_->SetGuard([this](const std::function<void()>& action) { RunGuarded(action); });
    calibration_->SetOnBuilt([this] {
        deln::CalibrationChart& chart = calibration_->Chart();
        Chart1 = chart.view;
        Series1 = chart.reference;
        Series2 = chart.device;
        Series3 = chart.model;
        Series4 = chart.unused;
        Label27 = chart.overheatReadout;
        Label28 = chart.speedReadout;
        CalibrationTable = &calibration_->Table();
        PermittedError = calibration_->permittedError;
        ApplyCoefficient = calibration_->apply;
        CorrectionTable = calibration_->correction;
    });
}

void TForm1::BuildCalibrationWidgets() {
    calibration_->Chart();
}

void TForm1::ShowCalibrationView() {
    // The device view stays where it is; the reference meter goes beside it, the chart, the
    // point table and the composition under them.
    constexpr int kWide = 2 * kClientWidth + 176;
    constexpr int kTall = 680;
    constexpr int kLower = kClientHeight + 8;
    centralWidget()->setFixedSize(kWide, kTall);
    referencePanel_->Place(kClientWidth + 4, kWide);
    referencePanel_->SetVisible(true);
    GroupBox7->setParent(centralWidget());
    GroupBox7->setGeometry(calibration_->Place(kLower, kWide, kTall));
    StringGrid1->setGeometry(8, 16, StringGrid1->width(), GroupBox7->height() - 24);
    GroupBox7->show();
    for (QAction* item : {N2, SaveReportItem, N5, N12, N16, N20}) {
        item->setVisible(true);
    }
    CentreOnScreen();
}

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
    if (caption == QStringLiteral("-")) {
        a->setSeparator(true);
    }
    if (!key.isEmpty()) {
        a->setShortcut(key);
    }
    shortcuts_->addItem(a, parent, true);
    if (handler != nullptr) {
        connect(a, &QAction::triggered, this,
                [this, a, handler] { RunGuarded([this, a, handler] { (this->*handler)(a); }); });
    }
    return a;
}

void TForm1::BuildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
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
    N26 = AddItem(device, N13, "N26", tr("Записать  в прибор"), &TForm1::N26Click,
                  QKeySequence(Qt::CTRL | Qt::Key_F1));
    N21 = AddItem(device, N13, "N21", tr("Разорвать связь"), &TForm1::N21Click);
    ScanItem = AddItem(link, N11, "ScanItem", tr("Поиск приборов ..."), &TForm1::ScanClick);
    N16 = AddItem(link, N11, "N16", tr("Установить соединение с приборами"), &TForm1::N16Click,
                  QKeySequence(Qt::CTRL | Qt::Key_C));
    N20 = AddItem(link, N11, "N20", tr("Разорвать соединение с приборами "), &TForm1::N20Click);

    N8 = AddItem(nullptr, nullptr, "N8", tr("О программе ..."), &TForm1::N8Click);

    for (QAction* item : {N2, SaveReportItem, N5, N12, N16, N20}) {
        item->setVisible(false);
    }
}
