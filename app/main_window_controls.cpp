// The controls of the main window at their designed places, by area of the form: the device's
// panel, the request button, the number and poll group, the current flows, the reference meter's
// panel, "Стоп", and the calibration view with its layout. Qt's tab order and stacking follow the
// order in which the controls are created, so BuildControls keeps the form's order.

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "app/calibration/calibration_chart.h"
#include "app/calibration/calibration_view.h"
#include "app/dialogs/configuration_files.h"
#include "app/main_window.h"
#include "app/widgets/form_builders.h"
#include "app/widgets/meter_panel.h"
#include "app/widgets/string_grid.h"
#include "app/widgets/up_down.h"
#include "service/session/session.h"
#include "service/text/window_texts.h"

using deln::form::Edit;
using deln::form::EditKind;
using deln::form::Group;
using deln::form::Label;
using deln::form::Name;
using deln::form::Q;

namespace {

constexpr int kClientWidth = 424;
constexpr int kClientHeight = 276;
constexpr int kFlowLeft = 78;  // right of the bold flow captions

}  // namespace

template <class Control, class Get>
void TForm1::NameControl(Control* TForm1Controls::*device, Control* TForm1Controls::*reference,
                         Get get) {
    this->*device = get(*devicePanel_);
    this->*reference = get(*referencePanel_);
}

void TForm1::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    devicePanel_ = std::make_unique<deln::MeterPanel>(client, deln::kDevicePanel);
    devicePanel_->compositionGroup->hide();  // shown in the calibration view
    BuildRequestButton(client);
    BuildNumberGroup(client);
    BuildFlowGroup(client);

    // Never shown in the main view, but they hold values like the others.
    referencePanel_ = std::make_unique<deln::MeterPanel>(client, deln::kReferencePanel);
    NamePanelControls();
    referencePanel_->SetVisible(false);

    BuildStopButton(client);
    configFiles_ = std::make_unique<deln::ConfigurationFiles>(
        this, session_->Device(), StringGrid3, StringGrid1,
        [this](const QString& text) { ShowMessage(text); });
    BuildCalibrationView(client);
}

void TForm1::BuildRequestButton(QWidget* client) {
    // Lies wholly under "Текущие расходы": reachable by the Tab key only.
    Button1 = new QPushButton(QStringLiteral("Button1"), client);
    // Its caption is the designer's default, so a screen reader says what it does instead.
    Name(Button1, "Button1", tr("Проверочный запрос"));
    Button1->setGeometry(96, 144, 57, 25);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button1Click(Button1); }); });
}

void TForm1::BuildNumberGroup(QWidget* client) {
    GroupBox11 = Group(client, "GroupBox11", {16, 184, 177, 49}, tr("Вызаваемый прибор"));
    Edit12 = Edit(GroupBox11, "Edit12", {24, 16, 49, 21}, QStringLiteral("1"), EditKind::Typing,
                  tr("Номер прибора"));
    CheckBox1 = new QCheckBox(tr("Цикл"), GroupBox11);
    Name(CheckBox1, "CheckBox1");
    CheckBox1->setGeometry(112, 16, 60, 17);  // room for the bold caption
    UpDown1 = new deln::UpDown(Edit12, 1, 100, 1, GroupBox11);
    Name(UpDown1, "UpDown1", tr("Номер прибора"));
    UpDown1->setGeometry(73, 16, 15, 21);
}

void TForm1::BuildFlowGroup(QWidget* client) {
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
}

void TForm1::NamePanelControls() {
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
}

void TForm1::BuildStopButton(QWidget* client) {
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
}

void TForm1::BuildCalibrationView(QWidget* client) {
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
