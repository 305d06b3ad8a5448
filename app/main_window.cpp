#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTextDocument>
#include <QTimer>
#include <QValueAxis>
#include <span>
#include <stdexcept>

#include "app/about_window.h"
#include "app/chart_series.h"
#include "app/com_data_packet.h"
#include "app/com_led.h"
#include "app/fonts.h"
#include "app/identity_caption.h"
#include "app/menu_shortcuts.h"
#include "app/port_dialog.h"
#include "app/serial_port.h"
#include "app/string_grid.h"
#include "app/up_down.h"
#include "app/value_edit.h"
#include "calib/analysis.h"
#include "calib/captions.h"
#include "calib/report.h"
#include "calib/table.h"
#include "link/errors.h"
#include "link/numtext.h"
#include "link/read_pass.h"
#include "link/registers.h"
#include "params/param_write.h"

namespace {

const QColor kValueColour(0xE5, 0xE5, 0xE5);
// Status line texts, written from several commands.
const QString kWaiting = QStringLiteral("Ожидание");
const QString kLinkOk = QStringLiteral("Связь в норме");
const QString kLinkFailed = QStringLiteral("Сбой связи");
constexpr int kStatusFontPixels = 16;  // 12 points
// Wider than a layout for an 8-point MS Sans Serif: the bold captions and grid texts of the
// Cyrillic sans fonts found on Linux (DejaVu Sans) need the room. The right-hand column grows by 43
// pixels, so that the grids show their longest names and "Неизвестно" in full.
constexpr int kClientWidth = 424;
constexpr int kRightWidth = 220;  // clock and parameter group boxes
constexpr int kGridWidth = 204;
constexpr int kNameColumn = 104;
constexpr int kValueColumn = 84;
constexpr int kClockWidth = 24;  // two digits in full
constexpr int kFlowLeft = 78;    // right of the bold flow captions
constexpr int kClientHeight = 276;

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The object name is for code and tests; a screen reader says the accessible name. Left empty,
// Qt takes a button's or label's text and a window's title, and follows them when they change.
void Name(QWidget* w, const char* name, const QString& accessible = {}) {
    w->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty()) {
        w->setAccessibleName(accessible);
    }
}

void ValueColour(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kValueColour);
    w->setPalette(p);
}

QGroupBox* Group(QWidget* parent, const char* name, QRect place, const QString& caption) {
    auto* g = new QGroupBox(caption, parent);
    // Set explicitly: left empty, a group inside another would be announced by the outer caption.
    Name(g, name, caption);
    g->setGeometry(place);
    QFont bold = g->font();
    bold.setBold(true);
    g->setFont(bold);
    // Opaque like the form's group boxes: what lies under one stays covered.
    g->setAutoFillBackground(true);
    // A frame whose top line runs through the caption, so the controls placed just under the
    // caption clear the frame.
    static QStyle* const frameStyle = QStyleFactory::create(QStringLiteral("Windows"));
    if (frameStyle != nullptr) {
        g->setStyle(frameStyle);
    }
    return g;
}

// A group's caption and what a screen reader says of it change together.
void SetCaption(QGroupBox* group, const QString& caption) {
    group->setTitle(caption);
    group->setAccessibleName(caption);
}

QLabel* Label(QWidget* parent, const char* name, QPoint place, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    Name(l, name);
    l->move(place);
    l->adjustSize();
    return l;
}

enum EditKind { kTyping, kValue, kReadOnlyValue };

QLineEdit* Edit(QWidget* parent, const char* name, QRect place, const QString& text, EditKind kind,
                const QString& accessible) {
    auto* e = new QLineEdit(text, parent);
    Name(e, name, accessible);
    e->setGeometry(place);
    e->setReadOnly(kind == kReadOnlyValue);
    if (kind != kTyping) {
        ValueColour(e);
    }
    e->setCursorPosition(0);
    return e;
}

// The status lines are written large, to be read from a distance.
void StatusFont(QLineEdit* e) {
    QFont f = e->font();
    f.setPixelSize(kStatusFontPixels);
    e->setFont(f);
}

// Clock edits use the regular font inside their bold group box.
void Regular(QWidget* w) {
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
}

void WriteStartTexts(deln::StringGrid* grid, std::span<const char* const> names,
                     const char* heading, const char* placeholder) {
    for (std::size_t row = 0; row < names.size(); ++row) {
        grid->setCell(0, static_cast<int>(row), Q(names[row]));
        grid->setCell(1, static_cast<int>(row), Q(row == 0 ? heading : placeholder));
    }
}

deln::StringGrid* Grid(QGroupBox* parent, const char* name, int rows, bool typedIn,
                       const QString& accessible) {
    auto* grid = new deln::StringGrid(rows, 5, typedIn, parent);
    Name(grid, name, accessible);
    grid->setGeometry(8, 16, kGridWidth, 129);
    grid->setNameValueWidths(kNameColumn, kValueColumn);
    if (!typedIn) {
        ValueColour(grid);
    }
    return grid;
}

}  // namespace

// Object names, texts and members of one meter's group: the device's and the reference
// meter's are built alike.
struct TForm1::MeterLayout {
    QGroupBox* TForm1::*group;
    const char* groupName;
    const char* caption;  // before any read
    QLabel* TForm1::*identity;
    const char* identityName;
    QGroupBox* TForm1::*clockGroup;
    const char* clockGroupName;
    std::array<QLabel * TForm1::*, 2> clockLabels;
    std::array<const char*, 2> clockLabelNames;
    std::array<QLineEdit * TForm1::*, 6> clock;  // hours, minutes, seconds, day, month, year
    std::array<const char*, 6> clockNames;
    QGroupBox* TForm1::*compositionGroup;
    const char* compositionGroupName;
    deln::StringGrid* TForm1::*composition;
    const char* compositionName;
    QGroupBox* TForm1::*parameterGroup;
    const char* parameterGroupName;
    deln::StringGrid* TForm1::*parameters;
    const char* parametersName;
    const char* meterInName;  // "приборе" or "эталонном приборе", for the screen reader
    const char* compositionSaid;  // the grids, for the screen reader
    const char* parametersSaid;
    bool typedIn;  // the device's grids and clock take the engineer's typing
};

const TForm1::MeterLayout TForm1::kDeviceLayout = {
    &TForm1::GroupBox2,
    "GroupBox2",
    "Прибор  не подключен ",
    &TForm1::Label2,
    "Label2",
    &TForm1::GroupBox4,
    "GroupBox4",
    {&TForm1::Label29, &TForm1::Label30},
    {"Label29", "Label30"},
    {&TForm1::Edit23, &TForm1::Edit24, &TForm1::Edit25, &TForm1::Edit26, &TForm1::Edit28,
     &TForm1::Edit29},
    {"Edit23", "Edit24", "Edit25", "Edit26", "Edit28", "Edit29"},
    &TForm1::GroupBox7,
    "GroupBox7",
    &TForm1::StringGrid1,
    "StringGrid1",
    &TForm1::GroupBox8,
    "GroupBox8",
    &TForm1::StringGrid3,
    "StringGrid3",
    "приборе",
    "Состав газа",
    "Параметры прибора",
    true};

const TForm1::MeterLayout TForm1::kReferenceLayout = {
    &TForm1::GroupBox1,
    "GroupBox1",
    "Эталонный прибор  не подключен ",
    &TForm1::Label1,
    "Label1",
    &TForm1::GroupBox5,
    "GroupBox5",
    {&TForm1::Label3, &TForm1::Label4},
    {"Label3", "Label4"},
    {&TForm1::Edit3, &TForm1::Edit4, &TForm1::Edit5, &TForm1::Edit8, &TForm1::Edit6,
     &TForm1::Edit9},
    {"Edit3", "Edit4", "Edit5", "Edit8", "Edit6", "Edit9"},
    &TForm1::GroupBox6,
    "GroupBox6",
    &TForm1::StringGrid2,
    "StringGrid2",
    &TForm1::GroupBox9,
    "GroupBox9",
    &TForm1::StringGrid4,
    "StringGrid4",
    "эталонном приборе",
    "Состав газа эталонного прибора",
    "Параметры эталонного прибора",
    false};

void TForm1::BuildMeterGroup(const MeterLayout& l) {
    QWidget* client = centralWidget();
    QGroupBox* group = this->*l.group =
                           Group(client, l.groupName, {4, 0, kClientWidth - 4, 241}, Q(l.caption));
    this->*l.identity = Label(group, l.identityName, {16, 24}, QStringLiteral(" "));
    QGroupBox* clock = this->*l.clockGroup =
                           Group(group, l.clockGroupName, {192, 14, kRightWidth, 59},
                                 QStringLiteral("Время в приборе"));
    this->*l.clockLabels[0] =
        Label(clock, l.clockLabelNames[0], {13, 12}, QStringLiteral("чч : мм : сс"));
    this->*l.clockLabels[1] =
        Label(clock, l.clockLabelNames[1], {109, 12}, QStringLiteral("дд : мм : гг"));
    static constexpr std::array<int, 6> kClockLeft = {14, 40, 66, 110, 136, 162};
    static constexpr std::array<const char*, 6> kClockPart = {"часы", "минуты", "секунды",
                                                              "день", "месяц",  "год"};
    for (std::size_t i = 0; i < l.clock.size(); ++i) {
        QLineEdit* e =
            this->*l.clock[i] =
                Edit(clock, l.clockNames[i], {kClockLeft[i], 28, kClockWidth, 21},
                     QStringLiteral("00"), l.typedIn ? kValue : kReadOnlyValue,
                     QStringLiteral("Время в %1, %2").arg(Q(l.meterInName), Q(kClockPart[i])));
        Regular(e);
    }
    QGroupBox* composition = this->*l.compositionGroup =
                                 Group(group, l.compositionGroupName, {8, 80, kRightWidth, 153},
                                       QStringLiteral("Состав газа"));
    this->*l.composition = Grid(composition, l.compositionName, deln::kCompositionRows, l.typedIn,
                                Q(l.compositionSaid));
    QGroupBox* parameters = this->*l.parameterGroup =
                                Group(group, l.parameterGroupName, {192, 80, kRightWidth, 153},
                                      QStringLiteral("Параметры прибора"));
    this->*l.parameters =
        Grid(parameters, l.parametersName, deln::kParamRows, l.typedIn, Q(l.parametersSaid));
}

TForm1::TForm1(deln::SerialPort* comPort1, deln::SerialPort* comPort2, QWidget* parent)
    : QMainWindow(parent), ComPort1(comPort1), ComPort2(comPort2) {
    if (ComPort1 == nullptr || ComPort2 == nullptr) {
        throw std::invalid_argument("TForm1 needs both ports");
    }
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("   Настройка параметров  ДЕЛН 4020 Ex"));
    setFont(deln::WindowFont());

    ComPort1->setParent(this);
    ComPort2->setParent(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComPort2->setObjectName(QStringLiteral("ComPort2"));
    ComDataPacket1 = new deln::ComDataPacket(this);
    ComDataPacket2 = new deln::ComDataPacket(this);
    ComDataPacket1->setObjectName(QStringLiteral("ComDataPacket1"));
    ComDataPacket2->setObjectName(QStringLiteral("ComDataPacket2"));
    ComDataPacket1->bind(ComPort1);
    ComDataPacket2->bind(ComPort2);
    connect(ComDataPacket1, &deln::ComDataPacket::packet, this,
            [this](const deln::Packet& p) { ComDataPacket1Packet(ComDataPacket1, p); });
    connect(ComDataPacket2, &deln::ComDataPacket::packet, this,
            [this](const deln::Packet& p) { ComDataPacket2Packet(ComDataPacket2, p); });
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

    // Lamps follow the ports' traffic.
    for (deln::SerialPort* port : {ComPort1, ComPort2}) {
        connect(port, &deln::SerialPort::received, this,
                [this, port] { LampsOf(port).second->flash(); });
    }

    FormCreate(this);
    CentreOnScreen();
}

void TForm1::CentreOnScreen() {
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                 screen->availableGeometry())
                 .topLeft());
    }
}

TForm1::~TForm1() {
    // Nothing may reach the handlers while the controls are being taken down.
    Timer1->stop();
    Timer2->stop();
    for (QObject* source :
         {static_cast<QObject*>(ComPort1), static_cast<QObject*>(ComPort2),
          static_cast<QObject*>(ComDataPacket1), static_cast<QObject*>(ComDataPacket2)}) {
        source->disconnect(this);
    }
}

void TForm1::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    ComLed1 = new deln::ComLed(Qt::red, client);
    Name(ComLed1, "ComLed1", QStringLiteral("Передача в прибор"));
    ComLed1->setGeometry(0, 248, 25, 25);
    ComLed2 = new deln::ComLed(Qt::green, client);
    Name(ComLed2, "ComLed2", QStringLiteral("Приём от прибора"));
    ComLed2->setGeometry(24, 248, 25, 25);

    Edit1 = Edit(client, "Edit1", {195, 248, kClientWidth - 195, 28}, QStringLiteral(" Ожидание"),
                 kReadOnlyValue, QStringLiteral("Состояние связи"));
    StatusFont(Edit1);

    // The device group and what lies in it.
    BuildMeterGroup(kDeviceLayout);
    GroupBox7->hide();

    ProgressBar1 = new QProgressBar(client);
    Name(ProgressBar1, "ProgressBar1", QStringLiteral("Чтение данных"));
    ProgressBar1->setGeometry(48, 248, 145, 25);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    GroupBox3 = Group(client, "GroupBox3", {16, 15, 169, 58}, QStringLiteral("Последняя точка"));
    Label21 = Label(GroupBox3, "Label21", {8, 12}, QStringLiteral("Скорость"));
    Label26 = Label(GroupBox3, "Label26", {96, 12}, QStringLiteral("Перегрев"));
    Edit7 = Edit(GroupBox3, "Edit7", {8, 28, 73, 21}, QStringLiteral(" 0,0"), kValue,
                 QStringLiteral("Последняя точка, скорость"));
    Edit22 = Edit(GroupBox3, "Edit22", {96, 28, 65, 21}, QStringLiteral("0"), kValue,
                  QStringLiteral("Последняя точка, перегрев"));

    // Lies wholly under "Текущие расходы": reachable by the Tab key only.
    Button1 = new QPushButton(QStringLiteral("Button1"), client);
    // Its caption is the designer's default, so a screen reader says what it does instead.
    Name(Button1, "Button1", QStringLiteral("Проверочный запрос"));
    Button1->setGeometry(96, 144, 57, 25);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button1Click(Button1); }); });

    GroupBox11 =
        Group(client, "GroupBox11", {16, 184, 177, 49}, QStringLiteral("Вызаваемый прибор"));
    Edit12 = Edit(GroupBox11, "Edit12", {24, 16, 49, 21}, QStringLiteral("1"), kTyping,
                  QStringLiteral("Номер прибора"));
    CheckBox1 = new QCheckBox(QStringLiteral("Цикл"), GroupBox11);
    Name(CheckBox1, "CheckBox1");
    CheckBox1->setGeometry(112, 16, 60, 17);  // room for the bold caption
    UpDown1 = new deln::UpDown(Edit12, 1, 100, 1, GroupBox11);
    Name(UpDown1, "UpDown1", QStringLiteral("Номер прибора"));
    UpDown1->setGeometry(73, 16, 15, 21);

    GroupBox12 = Group(client, "GroupBox12", {16, 80, 177, 105}, QStringLiteral("Текущие расходы"));
    Label7 = Label(GroupBox12, "Label7", {8, 24}, QStringLiteral("Обьемный"));
    Label8 = Label(GroupBox12, "Label8", {8, 48}, QStringLiteral("Суточный "));
    Label9 = Label(GroupBox12, "Label9", {8, 72}, QStringLiteral("Месячный"));
    const QString noFlow = QStringLiteral(" 0,0");
    Edit13 = Edit(GroupBox12, "Edit13", {kFlowLeft, 24, 169 - kFlowLeft, 21}, noFlow,
                  kReadOnlyValue, QStringLiteral("Текущие расходы, обьемный"));
    Edit14 = Edit(GroupBox12, "Edit14", {kFlowLeft, 48, 169 - kFlowLeft, 21}, noFlow,
                  kReadOnlyValue, QStringLiteral("Текущие расходы, суточный"));
    Edit15 = Edit(GroupBox12, "Edit15", {kFlowLeft, 72, 169 - kFlowLeft, 21}, noFlow,
                  kReadOnlyValue, QStringLiteral("Текущие расходы, месячный"));

    // Never shown, but they hold values like the others.
    ComLed5 = new deln::ComLed(Qt::red, client);
    Name(ComLed5, "ComLed5", QStringLiteral("Передача в эталонный прибор"));
    ComLed5->setGeometry(0, 248, 25, 25);
    ComLed5->hide();
    ComLed6 = new deln::ComLed(Qt::green, client);
    Name(ComLed6, "ComLed6", QStringLiteral("Приём от эталонного прибора"));
    ComLed6->setGeometry(24, 248, 25, 25);
    ComLed6->hide();
    Label27 = Label(client, "Label27", {104, 112}, QStringLiteral("Значение скорости :"));
    Label27->hide();
    Label28 = Label(client, "Label28", {104, 124}, QStringLiteral("Значение перегрева :"));
    Label28->hide();
    BuildChart();
    Edit2 = Edit(client, "Edit2", {195, 248, kClientWidth - 195, 28}, kWaiting, kReadOnlyValue,
                 QStringLiteral("Состояние связи с эталонным прибором"));
    Edit2->hide();
    BuildReferenceGroup();
    ProgressBar3 = new QProgressBar(client);
    Name(ProgressBar3, "ProgressBar3", QStringLiteral("Чтение данных эталонного прибора"));
    ProgressBar3->setGeometry(48, 248, 145, 25);
    ProgressBar3->setRange(0, 100);
    ProgressBar3->setValue(0);
    ProgressBar3->setTextVisible(false);
    ProgressBar3->hide();

    deviceView_ = {StringGrid1,
                   StringGrid3,
                   Edit25,
                   Edit24,
                   Edit23,
                   Edit26,
                   Edit28,
                   Edit29,
                   Edit13,
                   Edit14,
                   Edit15,
                   Edit7,
                   Edit22,
                   GroupBox2,
                   "Поверяемый прибор  не подключен ",
                   &deviceIdentityShown_,
                   Edit1,
                   ProgressBar1};
    referenceView_ = {StringGrid2,
                      StringGrid4,
                      Edit5,
                      Edit4,
                      Edit3,
                      Edit8,
                      Edit6,
                      Edit9,
                      nullptr,
                      nullptr,
                      nullptr,
                      Edit10,
                      Edit11,
                      GroupBox1,
                      "Эталонный прибор  не подключен ",
                      &referenceIdentityShown_,
                      Edit2,
                      ProgressBar3};
}

void TForm1::BuildReferenceGroup() {
    BuildMeterGroup(kReferenceLayout);
    GroupBox1->hide();
    GroupBox10 =
        Group(GroupBox1, "GroupBox10", {16, 15, 169, 58}, QStringLiteral("Последняя точка"));
    Label5 = Label(GroupBox10, "Label5", {8, 12}, QStringLiteral("Скорость"));
    Label6 = Label(GroupBox10, "Label6", {96, 12}, QStringLiteral("Перегрев"));
    Edit10 = Edit(GroupBox10, "Edit10", {8, 28, 73, 21}, QStringLiteral(" 0,0"), kReadOnlyValue,
                  QStringLiteral("Последняя точка эталона, скорость"));
    Edit11 = Edit(GroupBox10, "Edit11", {96, 28, 65, 21}, QStringLiteral("0"), kReadOnlyValue,
                  QStringLiteral("Последняя точка эталона, перегрев"));
}

void TForm1::BuildChart() {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setBackgroundVisible(false);  // transparent back wall
    chart->setMargins(QMargins(2, 0, 2, 0));

    auto series = [chart](const char* name, QColor colour) {
        auto* s = new QLineSeries(chart);
        s->setObjectName(QLatin1String(name));
        s->setName(QLatin1String(name));
        chart->addSeries(s);  // sets the theme's colour: ours comes after
        s->setColor(colour);
        s->setPointsVisible(true);
        s->setMarkerSize(3);
        s->setPointLabelsVisible(false);
        return s;
    };
    Series4 = series("Series4", Qt::black);
    Series3 = series("Series3", Qt::black);
    Series2 = series("Series2", Qt::blue);
    Series1 = series("Series1", Qt::black);

    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSize(8);
    titleFont.setUnderline(true);
    const QColor navy(0, 0, 0x80);

    auto* bottom = new QValueAxis(chart);
    bottom->setObjectName(QStringLiteral("BottomAxis"));
    bottom->setRange(0, 12);
    bottom->setLineVisible(false);
    bottom->setMinorTickCount(1);
    bottom->setTitleText(QStringLiteral("Перегрев в градусах цельсия"));
    bottom->setTitleFont(titleFont);
    bottom->setTitleBrush(navy);
    bottom->setLabelFormat(QStringLiteral("%.1f"));
    auto* left = new QValueAxis(chart);
    left->setObjectName(QStringLiteral("LeftAxis"));
    left->setRange(0, 100);
    QPen axisLine = left->linePen();
    axisLine.setWidth(3);
    left->setLinePen(axisLine);
    left->setLineVisible(false);
    left->setTitleText(QStringLiteral("Скорость в м/с"));
    left->setTitleFont(titleFont);
    left->setTitleBrush(navy);
    left->setLabelFormat(QStringLiteral("%.1f"));
    chart->setLocalizeNumbers(true);  // axis labels with the locale's separator
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    for (QLineSeries* s : {Series4, Series3, Series2, Series1}) {
        s->attachAxis(bottom);
        s->attachAxis(left);
    }

    Chart1 = new QChartView(chart, centralWidget());
    Name(Chart1, "Chart1", QStringLiteral("График калибровки"));
    Chart1->setGeometry(104, 132, 25, 29);
    Chart1->setCursor(Qt::CrossCursor);
    Chart1->viewport()->setMouseTracking(true);
    Chart1->viewport()->installEventFilter(this);
    for (QLineSeries* s : {Series1, Series2, Series3, Series4}) {
        charts_.push_back(std::make_unique<deln::ChartSeries>(s));
    }
    Chart1->setFrameShape(QFrame::StyledPanel);
    Chart1->setFrameShadow(QFrame::Sunken);
    Chart1->hide();

    CalibrationTable = new deln::StringGrid(1 + deln::kPointsPerCalibration,
                                            static_cast<int>(deln::kCalibrationColumns.size()),
                                            false, centralWidget());
    Name(CalibrationTable, "CalibrationTable", QStringLiteral("Точки калибровки"));
    CalibrationTable->setHeadingsWrap(true);  // the column titles take two lines
    CalibrationTable->setRowHeight(0, 34);
    for (std::size_t c = 0; c < deln::kCalibrationColumns.size(); ++c) {
        CalibrationTable->setCell(static_cast<int>(c), 0, Q(deln::kCalibrationColumns[c]));
    }
    CalibrationTable->hide();
}

void TForm1::ShowCalibrationView() {
    // The device view stays where it is; the reference meter goes beside it, the chart, the
    // point table and the composition under them.
    constexpr int kWide = 2 * kClientWidth + 176;
    constexpr int kTall = 612;
    constexpr int kRight = kClientWidth + 4;
    constexpr int kLower = kClientHeight + 8;
    centralWidget()->setFixedSize(kWide, kTall);
    GroupBox1->move(kRight, 0);
    ComLed5->move(kRight, 248);
    ComLed6->move(kRight + 24, 248);
    ProgressBar3->move(kRight + 48, 248);
    Edit2->setGeometry(kRight + 195, 248, kWide - kRight - 195, 28);
    StatusFont(Edit2);
    Chart1->setGeometry(4, kLower, 500, kTall - kLower - 4);
    for (QLineSeries* s : {Series1, Series2, Series3, Series4}) {
        s->setMarkerSize(7);  // points an engineer can see at this size
    }
    CalibrationTable->setGeometry(512, kLower, kWide - 516, 158);
    CalibrationTable->setColumnWidth(0, 44);
    for (int c = 1; c < CalibrationTable->columnCount(); ++c) {
        CalibrationTable->setColumnWidth(c, (kWide - 516 - 44 - 4) / 6);
    }
    Label28->move(512, kLower + 170);
    Label27->move(512, kLower + 194);
    GroupBox7->setParent(centralWidget());
    GroupBox7->setGeometry(kWide - 228, kLower + 166, 224, kTall - kLower - 170);
    StringGrid1->setGeometry(8, 16, kGridWidth, GroupBox7->height() - 24);
    for (QWidget* w :
         std::initializer_list<QWidget*>{GroupBox1, ComLed5, ComLed6, ProgressBar3, Edit2, Chart1,
                                         CalibrationTable, Label27, Label28, GroupBox7}) {
        w->show();
    }
    for (QAction* item : {N1, N5, N12, N16, N20}) {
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

    QMenu* file = AddMenu(nullptr, nullptr, "N1", QStringLiteral("Файл"), &N1);
    N2 = AddItem(file, N1, "N2", QStringLiteral("Печатать ..."), &TForm1::N2Click);
    SaveReportItem = AddItem(file, N1, "SaveReport", QStringLiteral("Сохранить отчёт ..."),
                             &TForm1::SaveReportClick);
    N3 = AddItem(file, N1, "N3", QStringLiteral("-"), nullptr);
    N4 = AddItem(file, N1, "N4", QStringLiteral("Выход"), &TForm1::N4Click);

    QMenu* calibration = AddMenu(nullptr, nullptr, "N5", QStringLiteral("Калибровка"), &N5);
    QMenu* source = AddMenu(calibration, N5, "N6", QStringLiteral("Исходные данные"), &N6);
    N19 = AddItem(source, N6, "N19", QStringLiteral("Считать точку 1 из 5"), &TForm1::N19Click,
                  QKeySequence(Qt::CTRL | Qt::Key_G));
    QMenu* calibrate = AddMenu(calibration, N5, "N7", QStringLiteral("Калибровать"), &N7);
    N23 = AddItem(calibrate, N7, "N23", QStringLiteral("Сравнительный анализ"), &TForm1::N23Click,
                  QKeySequence(Qt::CTRL | Qt::Key_E));
    N25 = AddItem(calibrate, N7, "N25", QStringLiteral("-"), nullptr);
    N24 = AddItem(calibrate, N7, "N24", QStringLiteral("Калибровать прибор"), &TForm1::N24Click);

    QMenu* link = AddMenu(nullptr, nullptr, "N11", QStringLiteral("Связь"), &N11);
    QMenu* reference = AddMenu(link, N11, "N12", QStringLiteral("Эталонный прибор"), &N12);
    N14 = AddItem(reference, N12, "N14", QStringLiteral("Параметры связи"), &TForm1::N14Click);
    N17 = AddItem(reference, N12, "N17", QStringLiteral("Считать начальные данные"),
                  &TForm1::N17Click, QKeySequence(Qt::Key_F2));
    N22 = AddItem(reference, N12, "N22", QStringLiteral("Разорвать связь"), &TForm1::N22Click);
    QMenu* device = AddMenu(link, N11, "N13", QStringLiteral("Прибор"), &N13);
    N15 = AddItem(device, N13, "N15", QStringLiteral("Параметры связи"), &TForm1::N15Click);
    N18 = AddItem(device, N13, "N18", QStringLiteral("Считать  данные"), &TForm1::N18Click,
                  QKeySequence(Qt::Key_F1));
    N26 = AddItem(device, N13, "N26", QStringLiteral("Записать  в прибор"), &TForm1::N26Click,
                  QKeySequence(Qt::CTRL | Qt::Key_F1));
    N21 = AddItem(device, N13, "N21", QStringLiteral("Разорвать связь"), &TForm1::N21Click);
    N16 = AddItem(link, N11, "N16", QStringLiteral("Установить соединение с приборами"),
                  &TForm1::N16Click, QKeySequence(Qt::CTRL | Qt::Key_C));
    N20 = AddItem(link, N11, "N20", QStringLiteral("Разорвать соединение с приборами "),
                  &TForm1::N20Click);

    N8 = AddItem(nullptr, nullptr, "N8", QStringLiteral("О программе ..."), &TForm1::N8Click);

    for (QAction* item : {N22, N26, N21, N20, N7}) {
        SetItemEnabled(item, false);
    }
    for (QAction* item : {N1, N5, N12, N16, N20}) {
        item->setVisible(false);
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
        ShowMessage(QString::fromUtf8(e.what()));
    }
}

void TForm1::RunGuarded(const std::function<void()>& handler, bool* messageOpen) {
    QString text;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Неизвестная ошибка");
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
    deln::ShowValue(Edit1, kLinkFailed);
}

std::pair<deln::ComLed*, deln::ComLed*> TForm1::LampsOf(const deln::SerialPort* port) const {
    if (port == ComPort2) {
        return {ComLed5, ComLed6};
    }
    return {ComLed1, ComLed2};
}

std::string TForm1::DecimalSeparator() const {
    return QLocale().decimalPoint().toStdString();
}

bool TForm1::SendFrame(deln::Command command, std::uint8_t reg, deln::SerialPort* port,
                       const std::uint8_t* payload, int n) {
    if (n < 0 || n > deln::kMaxPayload || (n > 0 && payload == nullptr)) {
        throw deln::FrameError("Запрос не отправлен: недопустимая длина данных " +
                               std::to_string(n));
    }
    // Read afresh for every frame: a number typed meanwhile takes effect at once.
    const std::uint8_t device = deln::DeviceNumberFromText(Edit12->text().toStdString());
    const std::vector<std::uint8_t> frame =
        deln::BuildFrame(device, command, reg, std::span(payload, static_cast<std::size_t>(n)));
    if (port == nullptr) {
        throw deln::PortError("Запрос не отправлен: порт не задан");
    }
    const QByteArray bytes(reinterpret_cast<const char*>(frame.data()),
                           static_cast<qsizetype>(frame.size()));
    // A port that refuses the write before a byte goes out sends nothing: no light.
    if (port->isOpen()) {
        LampsOf(port).first->flash();
    }
    qint64 written = 0;
    try {
        written = port->write(bytes, deln::WriteTimeoutMs(bytes.size()));
    } catch (const std::exception& e) {
        Trace(port, "TX", frame, std::string("not written: ") + e.what());
        throw;
    }
    Trace(port, "TX", frame,
          written == bytes.size() ? std::string()
                                  : "short write: " + std::to_string(written) + " of " +
                                        std::to_string(bytes.size()) + " bytes");
    return written == bytes.size();
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    DeviceRecord.pointCount = 0;
    ReferenceRecord.pointCount = 0;
    DeviceRecord.capturePending = false;
    ReferenceRecord.capturePending = false;

    ClearSeries(2);
    ClearSeries(4);
    ClearSeries(3);
    modelSpeeds_ = {};
    ShowCalibrationTable();

    WriteStartTexts(StringGrid1, deln::kCompositionRowNames, "Процент", deln::kShareNotRead);
    WriteStartTexts(StringGrid3, deln::kParamRowNames, "Значение", deln::kNotRead);
    WriteStartTexts(StringGrid2, deln::kCompositionRowNames, "Процент", deln::kShareNotRead);
    WriteStartTexts(StringGrid4, deln::kParamRowNames, "Значение", deln::kNotRead);
}

void TForm1::ShowTexts(const std::vector<deln::ShowText>& texts, const MeterView& view) {
    for (const deln::ShowText& s : texts) {
        const QString text = Q(s.text);
        QLineEdit* edit = nullptr;
        switch (s.target) {
            case deln::Target::CompositionCell:
                view.composition->setCell(1, s.row, text);
                break;
            case deln::Target::ParameterCell:
                view.parameters->setCell(1, s.row, text);
                break;
            case deln::Target::ClockSeconds:
                edit = view.seconds;
                break;
            case deln::Target::ClockMinutes:
                edit = view.minutes;
                break;
            case deln::Target::ClockHours:
                edit = view.hours;
                break;
            case deln::Target::ClockDay:
                edit = view.day;
                break;
            case deln::Target::ClockMonth:
                edit = view.month;
                break;
            case deln::Target::ClockYear:
                edit = view.year;
                break;
            case deln::Target::FlowRate:
                edit = view.flowRate;
                break;
            case deln::Target::FlowDaily:
                edit = view.flowDaily;
                break;
            case deln::Target::FlowMonthly:
                edit = view.flowMonthly;
                break;
        }
        if (edit != nullptr) {
            deln::ShowValue(edit, text);
        }
    }
}

void TForm1::SetTrace(std::unique_ptr<deln::TraceFile> trace) {
    trace_ = std::move(trace);
}

void TForm1::Trace(const deln::SerialPort* port, const char* direction,
                   std::span<const std::uint8_t> bytes, const std::string& note) {
    if (trace_) {
        trace_->Write(deln::SystemLocation(port->name()).toStdString(), direction, bytes, note);
    }
}

void TForm1::TraceReply(const deln::SerialPort* port, const deln::Packet& packet,
                        const deln::DecodeResult& result) {
    if (!trace_) {
        return;
    }
    // As it came over the line, between its markers.
    static constexpr std::string_view kStart = "VARNHEADER";
    static constexpr std::string_view kStop = "VARNFOOTER";
    std::vector<std::uint8_t> bytes(kStart.begin(), kStart.end());
    bytes.insert(bytes.end(), packet.begin(), packet.end());
    bytes.insert(bytes.end(), kStop.begin(), kStop.end());
    Trace(port, "RX", bytes, deln::ReplyNote(result, DecimalSeparator()));
}

void TForm1::ComDataPacket1Packet(QObject* /*Sender*/, const deln::Packet& packet) {
    const deln::DecodeResult result =
        deln::DecodeReply(packet, deln::PortRole::Device, DeviceRecord, DecimalSeparator());
    TraceReply(ComPort1, packet, result);
    if (!result.accepted) {
        return;
    }
    ShowTexts(result.show, deviceView_);
    if (deviceIdentityShown_ && IsIdentityRegister(result.reg)) {
        ShowDeviceIdentity();
    }
    if (result.lastPoint) {
        const auto& v = *result.lastPoint;
        AcceptDevicePoint(v[0], v[1], v[2], v[3]);
    }
}

void TForm1::ComDataPacket2Packet(QObject* /*Sender*/, const deln::Packet& packet) {
    const deln::DecodeResult result =
        deln::DecodeReply(packet, deln::PortRole::Reference, ReferenceRecord, DecimalSeparator());
    TraceReply(ComPort2, packet, result);
    if (!result.accepted) {
        return;
    }
    ShowTexts(result.show, referenceView_);
    if (referenceIdentityShown_ && IsIdentityRegister(result.reg)) {
        ShowReferenceIdentity();
    }
    if (result.lastPoint) {
        const auto& v = *result.lastPoint;
        AcceptReferencePoint(v[0], v[1], v[2], v[3]);
    }
}

void TForm1::AcceptDevicePoint(float speed, float overheat, float third, float fourth) {
    ShowPoint(deln::AcceptDevicePoint(CalPoints, DeviceRecord, {speed, overheat, third, fourth},
                                      DecimalSeparator()),
              Edit7, Edit22);
}

void TForm1::AcceptReferencePoint(float speed, float overheat, float third, float fourth) {
    ShowPoint(deln::AcceptReferencePoint(CalPoints, ReferenceRecord, DeviceRecord,
                                         {speed, overheat, third, fourth}, DecimalSeparator()),
              Edit10, Edit11);
}

void TForm1::ShowPoint(const deln::PointOutcome& outcome, QLineEdit* speed, QLineEdit* overheat) {
    deln::ShowValue(speed, Q(outcome.speedText));
    deln::ShowValue(overheat, Q(outcome.overheatText));
    if (outcome.added) {
        AddChartPoint(*outcome.added);
        ShowCalibrationTable();
    }
    if (outcome.progress) {
        ShowCalibrationProgress(*outcome.progress);
    }
}

deln::ChartSeries& TForm1::ChartOf(int series) {
    return *charts_.at(static_cast<std::size_t>(series - 1));
}

void TForm1::ClearSeries(int series) {
    ChartOf(series).clear();
}

void TForm1::AddChartPoint(const deln::ChartPoint& point) {
    ChartOf(point.series).add(point.x, point.y, deln::FromColourRef(point.colour));
}

void TForm1::ShowCalibrationProgress(const deln::Progress& progress) {
    N19->setText(Q(progress.caption));
    SetItemEnabled(N7, progress.analysisEnabled);
}

std::array<deln::CalibrationRow, deln::kPointsPerCalibration> TForm1::CalibrationRows() const {
    return deln::CalibrationTable(CalPoints, DeviceRecord.pointCount, ReferenceRecord.pointCount,
                                  modelSpeeds_, DecimalSeparator());
}

void TForm1::ShowCalibrationTable() {
    const auto rows = CalibrationRows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        for (std::size_t column = 0; column < rows[k].size(); ++column) {
            CalibrationTable->setCell(static_cast<int>(column), static_cast<int>(k) + 1,
                                      Q(rows[k][column]));
        }
    }
}

void TForm1::N8Click(QObject* /*Sender*/) {
    if (Form2 != nullptr) {
        Form2->exec();
    }
}

void TForm1::N15Click(QObject* /*Sender*/) {
    deln::PortSettingsDialog dialog(ComPort1->settings(), this);
    if (dialog.exec() == QDialog::Accepted) {
        ComPort1->setSettings(dialog.settings());
    }
}

void TForm1::N14Click(QObject* /*Sender*/) {
    deln::PortSettingsDialog dialog(ComPort2->settings(), this);
    if (dialog.exec() == QDialog::Accepted) {
        ComPort2->setSettings(dialog.settings());
    }
}

void TForm1::ShowProgress(QProgressBar* bar, int step) {
    bar->setValue(step * 100 / static_cast<int>(deln::kReadAllList.size()));
    // The pass does not return to the event loop before it ends.
    bar->repaint();
}

bool TForm1::IsIdentityRegister(std::uint8_t reg) {
    return reg == deln::reg::kSerialNumber || reg == deln::reg::kVersion;
}

bool TForm1::ReadAllDevice() {
    const bool full = deln::RunReadRequests(
        deln::kReadAllList,
        [this](std::uint8_t reg) {
            return SendFrame(deln::Command::Read, reg, ComPort1, nullptr, 0);
        },
        [this](int done) { ShowProgress(ProgressBar1, done); }, deln::ShortWrites::EndThePass);
    if (!full) {
        return false;
    }
    // The replies of this pass are decoded after it; the caption follows them as they come.
    deviceIdentityShown_ = true;
    ShowDeviceIdentity();
    SetItemEnabled(N21, true);
    if (!Timer1->isActive()) {
        Timer1->start();
    }
    return true;
}

void TForm1::ShowDeviceIdentity() {
    SetCaption(GroupBox2, Q(deln::IdentityCaption(deln::kDeviceIdentityPrefix, DeviceRecord)));
}

void TForm1::ShowReferenceIdentity() {
    SetCaption(GroupBox1,
               Q(deln::IdentityCaption(deln::kReferenceIdentityPrefix, ReferenceRecord)));
}

void TForm1::ReadAllReference() {
    deln::RunReadRequests(
        deln::kReadAllList,
        [this](std::uint8_t reg) {
            return SendFrame(deln::Command::Read, reg, ComPort2, nullptr, 0);
        },
        [this](int done) { ShowProgress(ProgressBar3, done); }, deln::ShortWrites::GoOn);
    referenceIdentityShown_ = true;
    ShowReferenceIdentity();
    SetItemEnabled(N22, true);
    if (!Timer2->isActive()) {
        Timer2->start();
    }
}

void TForm1::ClearPoints() {
    ShowCalibrationProgress(deln::ResetCalibration(DeviceRecord, ReferenceRecord));
    ClearSeries(2);
    ClearSeries(1);
    ClearSeries(3);
    modelSpeeds_ = {};
    ShowCalibrationTable();
}

void TForm1::ClearView(const MeterView& view) {
    WriteStartTexts(view.composition, deln::kCompositionRowNames, "Процент", deln::kShareNotRead);
    WriteStartTexts(view.parameters, deln::kParamRowNames, "Значение", deln::kNotRead);
    for (QLineEdit* e : {view.hours, view.day, view.minutes, view.month, view.seconds, view.year}) {
        deln::ShowValue(e, QStringLiteral("00"));
    }
    deln::ShowValue(view.speed, QStringLiteral("0,0"));
    deln::ShowValue(view.overheat, QStringLiteral("0,0"));
    *view.identityShown = false;
    SetCaption(view.group, Q(view.emptyCaption));
    deln::ShowValue(view.status, kWaiting);
    view.progress->setValue(0);
}

void TForm1::ClearDeviceView() {
    ClearPoints();
    ClearView(deviceView_);
    for (QAction* item : {N21, N26}) {
        SetItemEnabled(item, false);
    }
}

void TForm1::ClearReferenceView() {
    ClearPoints();
    // An emptied reference view ends its poll; the device poll is not this view's.
    Timer2->stop();
    ClearView(referenceView_);
    SetItemEnabled(N22, false);
}

void TForm1::ResetWindow() {
    CheckBox1->setChecked(false);
    deln::ShowValue(Edit7, QStringLiteral("0,0"));
    deln::ShowValue(Edit22, QStringLiteral("0"));
    for (QLineEdit* e : {Edit13, Edit14, Edit15}) {
        deln::ShowValue(e, QStringLiteral("0,0"));
    }
    for (QLineEdit* e : {Edit23, Edit24, Edit25, Edit26, Edit28, Edit29}) {
        deln::ShowValue(e, QStringLiteral("00"));
    }
    deln::ShowValue(Edit1, kWaiting);
    FormCreate(this);
}

void TForm1::N18Click(QObject* /*Sender*/) {
    ResetWindow();
    try {
        ComPort1->open();
        const bool full = ReadAllDevice();
        SetItemEnabled(N26, full);
        deln::ShowValue(Edit1, full ? kLinkOk : kLinkFailed);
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
        deln::ShowValue(Edit1, QStringLiteral("Ошибка открытия соединения с колибруемым прибором"));
        return;
    }
    try {
        ComPort2->open();
    } catch (...) {
        deln::ShowValue(Edit1, QStringLiteral("Ошибка открытия соединения с  Эталонным прибором"));
        return;
    }
    SetItemEnabled(N20, true);
    try {
        ReadAllDevice();  // a short pass still counts as connected here
        SetItemEnabled(N21, true);
        SetItemEnabled(N26, true);
    } catch (...) {
        deln::ShowValue(Edit1, QStringLiteral("Прибор не подключен"));
    }
    try {
        ReadAllReference();
    } catch (...) {
        deln::ShowValue(Edit2, QStringLiteral("Прибор не подключен"));
    }
}

void TForm1::N20Click(QObject* /*Sender*/) {
    ComPort1->close();
    ComPort2->close();
    ClearDeviceView();
    ClearReferenceView();
    SetItemEnabled(N20, false);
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
            full = deln::RunReadRequests(
                deln::kDevicePollList,
                [this](std::uint8_t reg) {
                    return SendFrame(deln::Command::Read, reg, ComPort1, nullptr, 0);
                },
                {}, deln::ShortWrites::EndThePass);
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
        deln::ShowValue(Edit1, kLinkOk);
    }
    // The replies of this tick are shown before it ends.
    QCoreApplication::processEvents();
}

void TForm1::Timer2Timer(QObject* /*Sender*/) {
    deln::RunReadRequests(
        deln::kReferencePollList,
        [this](std::uint8_t reg) {
            return SendFrame(deln::Command::Read, reg, ComPort2, nullptr, 0);
        },
        {}, deln::ShortWrites::GoOn);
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
            deln::ShowValue(Edit1, kLinkFailed);
        }
    });
    deln::ParameterWriteIo io;
    io.cell = [this](int row) { return StringGrid3->cell(1, row).toStdString(); };
    io.localTime = &deln::LocalTimeNow;
    io.send = [this, &allWritten](const deln::WriteRequest& r) {
        if (!SendFrame(deln::Command::Write, r.reg, ComPort1, r.payload.data(),
                       static_cast<int>(r.payload.size()))) {
            allWritten = false;
        }
    };
    io.show = [this](const std::string& text) { ShowMessage(Q(text)); };
    deln::RunParameterWrite(io, DecimalSeparator());
}

void TForm1::N19Click(QObject* /*Sender*/) {
    if (const auto refusal = deln::CaptureRefusal(DeviceRecord)) {
        N19->setText(Q(*refusal));
        return;
    }
    for (QLineEdit* e : {Edit10, Edit11, Edit7, Edit22}) {
        deln::ShowValue(e, QString::fromUtf8(deln::kCaptureWaiting));
    }
    // Short writes are not looked at: a meter that does not answer keeps its capture open.
    SendFrame(deln::Command::Read, deln::reg::kLastPoint, ComPort1, nullptr, 0);
    SendFrame(deln::Command::Read, deln::reg::kLastPoint, ComPort2, nullptr, 0);
    deln::MarkCapturePending(DeviceRecord, ReferenceRecord);
}

void TForm1::N23Click(QObject* /*Sender*/) {
    deln::AnalysisIo io;
    io.compositionCell = [this](int row) { return StringGrid1->cell(1, row).toStdString(); };
    io.parameterCell = [this](int row) { return StringGrid3->cell(1, row).toStdString(); };
    io.clearSeries = [this](int series) { ClearSeries(series); };
    io.addPoint = [this](const deln::ChartPoint& point) { AddChartPoint(point); };
    const deln::AnalysisResult result = deln::RunComparativeAnalysis(
        io, CalPoints, Model, DeviceRecord, ReferenceRecord, DecimalSeparator());
    if (result.modelDrawn) {
        modelSpeeds_ = result.modelSpeeds;
        ShowCalibrationTable();
    }
    if (!result.mathErrors.empty()) {
        ShowMessage(Q(result.mathErrors.Message()));
    }
}

void TForm1::N24Click(QObject* /*Sender*/) {
    ShowCalibrationProgress(deln::ResetCalibration(DeviceRecord, ReferenceRecord));
    ClearSeries(4);
    ClearSeries(2);
    ClearSeries(3);
    ClearDeviceView();
    ClearReferenceView();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched == Chart1->viewport()) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QPoint at = move->position().toPoint();
        RunGuarded(
            [this, move, at] { Chart1MouseMove(Chart1, move->modifiers(), at.x(), at.y()); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Chart1MouseMove(QObject* /*Sender*/, Qt::KeyboardModifiers /*Shift*/, int X, int Y) {
    QChart* chart = Chart1->chart();
    // A flat chart: no three-dimensional offsets to take off.
    const QPointF at = chart->mapFromScene(Chart1->mapToScene(QPoint(X, Y)));
    if (!chart->plotArea().contains(at)) {
        return;
    }
    const QPointF value = chart->mapToValue(at, Series1);
    const auto* vertical = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical, Series1).value(0));
    const auto* horizontal =
        qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal, Series1).value(0));
    Label28->setText(QStringLiteral("Значение скорости :") + deln::AxisText(vertical, value.y()));
    Label28->adjustSize();
    Label27->setText(QStringLiteral("Значение перегрева :") +
                     deln::AxisText(horizontal, value.x()));
    Label27->adjustSize();
}

deln::CalibrationReport TForm1::Report(const QDateTime& when) const {
    deln::CalibrationReport report;
    report.dateTime = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    report.meters = {{"Поверяемый прибор", DeviceRecord.serialNumber, DeviceRecord.versionMajor,
                      DeviceRecord.versionMinor},
                     {"Эталонный прибор", ReferenceRecord.serialNumber,
                      ReferenceRecord.versionMajor, ReferenceRecord.versionMinor}};
    const auto rows = [](const deln::StringGrid* grid) {
        std::vector<std::pair<std::string, std::string>> out;
        for (int row = 1; row < grid->rowCount(); ++row) {
            out.emplace_back(grid->cell(0, row).toStdString(), grid->cell(1, row).toStdString());
        }
        return out;
    };
    report.parameters = rows(StringGrid3);
    report.composition = rows(StringGrid1);
    report.points = CalibrationRows();
    return report;
}

void TForm1::SaveReport(const QString& path, const QDateTime& when) const {
    const std::string csv = deln::ReportCsv(Report(when), DecimalSeparator());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.commit()) {
        throw std::runtime_error(QStringLiteral("Отчёт не сохранён в %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    }
}

void TForm1::PrintReport(QPrinter& printer, const QDateTime& when) const {
    const deln::CalibrationReport report = Report(when);
    const auto esc = [](const std::string& text) { return Q(text).toHtmlEscaped(); };
    QString html = QStringLiteral("<h2>%1</h2><p>%2</p><table border=1 cellpadding=3>")
                       .arg(esc(std::string(deln::kReportTitle)), esc(report.dateTime));
    html += QStringLiteral("<tr><th>Прибор</th><th>Заводской номер</th><th>Версия</th></tr>");
    for (const deln::ReportMeter& m : report.meters) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3.%4</td></tr>")
                    .arg(esc(m.role))
                    .arg(m.serialNumber)
                    .arg(m.versionMajor)
                    .arg(m.versionMinor);
    }
    html += QStringLiteral("</table>");
    const auto pairs = [&esc](const QString& title, const auto& rows) {
        QString part = QStringLiteral("<h3>%1</h3><table border=1 cellpadding=2>").arg(title);
        for (const auto& [name, value] : rows) {
            part += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(esc(name), esc(value));
        }
        return part + QStringLiteral("</table>");
    };
    html += QStringLiteral("<table><tr><td valign=top>") +
            pairs(QStringLiteral("Параметры прибора"), report.parameters) +
            QStringLiteral("</td><td valign=top>") +
            pairs(QStringLiteral("Состав газа, %"), report.composition) +
            QStringLiteral("</td></tr></table>");
    html += QStringLiteral("<h3>Точки калибровки</h3><table border=1 cellpadding=3><tr>");
    for (const char* title : deln::kCalibrationColumns) {
        html += QStringLiteral("<th>%1</th>").arg(esc(title));
    }
    html += QStringLiteral("</tr>");
    for (const deln::CalibrationRow& row : report.points) {
        html += QStringLiteral("<tr>");
        for (const std::string& cell : row) {
            html += QStringLiteral("<td>%1</td>").arg(esc(cell));
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p><img src=\"chart.png\"></p>");

    QTextDocument document;
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart.png")),
                         Chart1->grab().toImage());
    document.setHtml(html);
    document.print(&printer);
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
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить отчёт"), name,
                                                      QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) {
        SaveReport(path, QDateTime::currentDateTime());
    }
}

void TForm1::N4Click(QObject* /*Sender*/) {
    close();
}
