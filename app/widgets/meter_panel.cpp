/*
 * Builds the controls of one meter from a layout table and keeps them in step with a MeterLine.
 * The constructor creates the controls at fixed positions, and SetFlowEdits hands over three flow
 * fields that it does not create. Observe then connects the line's signals to the methods that
 * show, clear or restart the panel, and sends what is typed in the grids back to the line. Pending
 * edits belong to the line: ShowEdit asks for the current one each time and adjusts the cell to
 * it. Place moves the panel and can widen it.
 */
#include "app/widgets/meter_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <span>

#include "app/widgets/com_led.h"
#include "app/widgets/form_builders.h"
#include "app/widgets/row_help.h"
#include "app/widgets/string_grid.h"
#include "app/widgets/value_edit.h"
#include "calib/analysis.h"
#include "link/numtext.h"
#include "link/register_table.h"
#include "link/registers.h"
#include "link/rows.h"
#include "service/session/meter_line.h"
#include "service/text/identity_caption.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"

namespace deln {

using form::Q;

namespace {

// Wider than a layout for an 8-point MS Sans Serif: the bold captions and grid texts of the
// Cyrillic sans fonts found on Linux (DejaVu Sans) need the room.
constexpr int kGroupWidth = 420;
constexpr int kGroupHeight = 241;
constexpr int kRightWidth = 220;  // clock and parameter group boxes
constexpr int kClockWidth = 24;   // two digits in full
constexpr int kRowTop = 248;      // lamps, progress bar and status line
// The group's right edge, 4 + 420. The status line starts at 195 and is 424 - 195 = 229 wide, so
// the two end level.
constexpr int kDeviceWidth = 424;
constexpr int kMargin = 4;       // between the groups and the client's edges
constexpr int kInnerMargin = 8;  // inside a group

constexpr const char* kAppliedTip =
    DELN_TR_NOOP("deln", "Предлагаемый коэффициент скорости: в прибор ещё не записан (Ctrl+F1)");

void WriteGridStartTexts(StringGrid* grid, std::span<const RowInfo> rows, const char* heading,
                         const char* placeholder) {
    // Row 0 is the heading row: its value cell takes the column heading, and the rows below take
    // the placeholder. The grid needs a row for each entry of the table.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        grid->setCell(0, static_cast<int>(row), Tr(rows[row].name));
        grid->setCell(1, static_cast<int>(row), Tr(row == 0 ? heading : placeholder));
    }
}

}  // namespace

// The initializers go by position, so both tables must follow the field order of MeterPanelLayout.
// The texts are stored untranslated and pass through Tr when the panel uses them.
const MeterPanelLayout kDevicePanel = {
    "GroupBox2",
    DELN_TR_NOOP("deln", "Прибор  не подключен "),
    DELN_TR_NOOP("deln", "Поверяемый прибор  не подключен "),
    kDeviceIdentityText,
    "Label2",
    "GroupBox4",
    {"Label29", "Label30"},
    {"Edit23", "Edit24", "Edit25", "Edit26", "Edit28", "Edit29"},
    "GroupBox7",
    "StringGrid1",
    "GroupBox8",
    "StringGrid3",
    DELN_TR_NOOP("deln", "приборе"),
    DELN_TR_NOOP("deln", "Состав газа"),
    DELN_TR_NOOP("deln", "Параметры прибора"),
    true,
    "GroupBox3",
    false,
    {"Label21", "Label26"},
    {"Edit7", "Edit22"},
    {DELN_TR_NOOP("deln", "Последняя точка, скорость"),
     DELN_TR_NOOP("deln", "Последняя точка, перегрев")},
    {"ComLed1", "ComLed2"},
    {DELN_TR_NOOP("deln", "Передача в прибор"), DELN_TR_NOOP("deln", "Приём от прибора")},
    "ProgressBar1",
    DELN_TR_NOOP("deln", "Чтение данных"),
    "Edit1",
    text::kWaitingAtStart,
    DELN_TR_NOOP("deln", "Состояние связи")};

const MeterPanelLayout kReferencePanel = {
    "GroupBox1",
    DELN_TR_NOOP("deln", "Эталонный прибор  не подключен "),
    DELN_TR_NOOP("deln", "Эталонный прибор  не подключен "),
    kReferenceIdentityText,
    "Label1",
    "GroupBox5",
    {"Label3", "Label4"},
    {"Edit3", "Edit4", "Edit5", "Edit8", "Edit6", "Edit9"},
    "GroupBox6",
    "StringGrid2",
    "GroupBox9",
    "StringGrid4",
    DELN_TR_NOOP("deln", "эталонном приборе"),
    DELN_TR_NOOP("deln", "Состав газа эталонного прибора"),
    DELN_TR_NOOP("deln", "Параметры эталонного прибора"),
    false,
    "GroupBox10",
    true,
    {"Label5", "Label6"},
    {"Edit10", "Edit11"},
    {DELN_TR_NOOP("deln", "Последняя точка эталона, скорость"),
     DELN_TR_NOOP("deln", "Последняя точка эталона, перегрев")},
    {"ComLed5", "ComLed6"},
    {DELN_TR_NOOP("deln", "Передача в эталонный прибор"),
     DELN_TR_NOOP("deln", "Приём от эталонного прибора")},
    "ProgressBar3",
    DELN_TR_NOOP("deln", "Чтение данных эталонного прибора"),
    "Edit2",
    text::kWaiting,
    DELN_TR_NOOP("deln", "Состояние связи с эталонным прибором")};

MeterPanel::MeterPanel(QWidget* client, const MeterPanelLayout& l) : layout_(l) {
    using form::EditKind;
    // The clock and last-point fields accept typing only where the grids do; the status line is
    // read-only in either case.
    const EditKind valueKind = l.typedIn ? EditKind::Value : EditKind::ReadOnlyValue;

    // The left offsets 0, 24, 48 and 195 of this row are repeated in Place and must change
    // together with it.
    transmitLamp =
        form::Lamp(client, l.lampNames[0], {0, kRowTop, 25, 25}, Qt::red, Tr(l.lampSaid[0]));
    receiveLamp =
        form::Lamp(client, l.lampNames[1], {24, kRowTop, 25, 25}, Qt::green, Tr(l.lampSaid[1]));
    status = form::Edit(client, l.statusName, {195, kRowTop, kDeviceWidth - 195, 28},
                        Tr(l.statusAtStart), EditKind::ReadOnlyValue, Tr(l.statusSaid));
    form::StatusFont(status);

    group = form::Group(client, l.groupName, {4, 0, kGroupWidth, kGroupHeight}, Tr(l.caption));
    identity = form::Label(group, l.identityName, QPoint{16, 24}, QStringLiteral(" "));
    clockGroup = form::Group(group, l.clockGroupName, {192, 14, kRightWidth, 59},
                             Tr(DELN_TR_NOOP("deln", "Время в приборе")));
    clockLabels[0] = form::Label(clockGroup, l.clockLabelNames[0], QPoint{13, 12},
                                 Tr(DELN_TR_NOOP("deln", "чч : мм : сс")));
    clockLabels[1] = form::Label(clockGroup, l.clockLabelNames[1], QPoint{109, 12},
                                 Tr(DELN_TR_NOOP("deln", "дд : мм : гг")));
    // Fields 24 wide at a step of 26 leave 2 pixels between neighbours; the jump from 66 to 110
    // separates the time from the date, each under its label. The order hours, minutes, seconds,
    // day, month, year is also the one ShowTexts uses to index the fields.
    static constexpr std::array<int, 6> kClockLeft = {14, 40, 66, 110, 136, 162};
    static constexpr std::array<const char*, 6> kClockPart = {
        DELN_TR_NOOP("deln", "часы"),    DELN_TR_NOOP("deln", "минуты"),
        DELN_TR_NOOP("deln", "секунды"), DELN_TR_NOOP("deln", "день"),
        DELN_TR_NOOP("deln", "месяц"),   DELN_TR_NOOP("deln", "год")};
    for (std::size_t i = 0; i < clock.size(); ++i) {
        clock[i] = form::Edit(
            clockGroup, l.clockNames[i], {kClockLeft[i], 28, kClockWidth, 21}, Q(text::kNoClock),
            valueKind,
            Tr(DELN_TR_NOOP("deln", "Время в %1, %2")).arg(Tr(l.meterInName), Tr(kClockPart[i])));
        // The edit would otherwise inherit the bold font of its group box.
        form::Regular(clock[i]);
    }
    compositionGroup = form::Group(group, l.compositionGroupName, {8, 80, kRightWidth, 153},
                                   Tr(DELN_TR_NOOP("deln", "Состав газа")));
    composition = form::Grid(compositionGroup, l.compositionName, kCompositionRows, l.typedIn,
                             Tr(l.compositionSaid));
    // The composition box reaches from 8 to 228 and this one starts at 192, so at the start width
    // it covers the last 36 pixels of the other. Being created later puts it on top; Place sets
    // them side by side once there is room.
    parameterGroup = form::Group(group, l.parameterGroupName, {192, 80, kRightWidth, 153},
                                 Tr(DELN_TR_NOOP("deln", "Параметры прибора")));
    parameters =
        form::Grid(parameterGroup, l.parametersName, kParamRows, l.typedIn, Tr(l.parametersSaid));

    progress = form::Progress(client, l.progressName, {48, kRowTop, 145, 25}, Tr(l.progressSaid));

    // With the client as parent, this box is a sibling lying over the main group's area. It has to
    // be created after that group: later siblings are stacked higher, and the opaque group would
    // hide it otherwise.
    lastPointGroup = form::Group(l.lastPointInGroup ? group : client, l.lastPointGroupName,
                                 {16, 15, 169, 58}, Tr(DELN_TR_NOOP("deln", "Последняя точка")));
    lastPointLabels[0] = form::Label(lastPointGroup, l.lastPointLabelNames[0], QPoint{8, 12},
                                     Tr(DELN_TR_NOOP("deln", "Скорость")));
    lastPointLabels[1] = form::Label(lastPointGroup, l.lastPointLabelNames[1], QPoint{96, 12},
                                     Tr(DELN_TR_NOOP("deln", "Перегрев")));
    speed = form::Edit(lastPointGroup, l.lastPointNames[0], {8, 28, 73, 21},
                       QStringLiteral(" ") + Q(text::NoValue(form::DecimalSeparator())), valueKind,
                       Tr(l.lastPointSaid[0]));
    overheat = form::Edit(lastPointGroup, l.lastPointNames[1], {96, 28, 65, 21},
                          QStringLiteral("0"), valueKind, Tr(l.lastPointSaid[1]));
}

// Any of the three may be null: ShowTexts and Restart skip a field that is not there.
void MeterPanel::SetFlowEdits(QLineEdit* rate, QLineEdit* daily, QLineEdit* monthly) {
    flows_ = {rate, daily, monthly};
}

// Call this once for a line, since a second call would double each reaction. The connections end
// with `group`, their context object, but the lambdas also hold `this` and some of them the line
// by reference. The panel must therefore live as long as its group can receive signals, and the
// line as long as the grids can report typing.
void MeterPanel::Observe(MeterLine& line) {
    QObject* context = group;
    QObject::connect(&line, &MeterLine::replied, context,
                     [this](const DecodeResult& result) { ShowTexts(result.show); });
    QObject::connect(&line, &MeterLine::editChanged, context,
                     [this, &line](GridRow at) { ShowEdit(line, at); });
    QObject::connect(&line, &MeterLine::gridsReset, context, [this] { WriteStartTexts(); });
    QObject::connect(&line, &MeterLine::cleared, context, [this] { Clear(); });
    QObject::connect(&line, &MeterLine::restarted, context, [this] { Restart(); });
    QObject::connect(&line, &MeterLine::statusChanged, context,
                     [this](const MarkedText& text) { ShowStatus(Tr(text)); });
    QObject::connect(&line, &MeterLine::progressChanged, context,
                     [this](int done, int total) { ShowProgress(done, total); });
    QObject::connect(&line, &MeterLine::identityChanged, context,
                     [this, &line] { ShowIdentity(line.Record()); });
    QObject::connect(&line, &MeterLine::pointShown, context,
                     [this](const std::string& speedText, const std::string& overheatText) {
                         ShowPoint(Q(speedText), Q(overheatText));
                     });
    for (const Grid g : {Grid::Parameters, Grid::Composition}) {
        QObject::connect(GridOf({g, 0}), &StringGrid::cellTyped, context,
                         [&line, g](int column, int row, const QString& text) {
                             // Column 1 holds the values and row 0 the headings, so typing
                             // reported for another cell does not become an edit.
                             if (column == 1 && row > 0) {
                                 line.SetEdit({g, row}, text.toStdString(), EditOrigin::Typed);
                             }
                         });
    }
}

// Only the grid is looked at, which is why Observe can pass row 0.
StringGrid* MeterPanel::GridOf(const GridRow& at) const {
    return at.grid == Grid::Composition ? composition : parameters;
}

// Adjusts one value cell to the line's pending edit. With no edit the mark goes away; a Typed edit
// rewrites the cell only if its text differs and its editor is closed; Loaded and Applied edits
// replace the text and mark the cell.
void MeterPanel::ShowEdit(MeterLine& line, const GridRow& at) {
    StringGrid* grid = GridOf(at);
    const PendingEdit* edit = line.EditAt(at);
    if (edit == nullptr) {
        grid->unmarkEdited(1, at.row);
        // A reply that came while the engineer types in its cell leaves the typing on screen,
        // so it stays the edit.
        if (grid->isEditingCell(1, at.row)) {
            line.SetEdit(at, grid->cell(1, at.row).toStdString(), EditOrigin::Typed);
        }
        return;
    }
    switch (edit->origin) {
        case EditOrigin::Typed:
            // Typing is on screen already; the cell keeps whatever mark it had.
            if (!grid->isEditingCell(1, at.row) && grid->cell(1, at.row) != Q(edit->text)) {
                // For example, an edit of 0,98 over a cell showing 0,97 rewrites the cell. With
                // the editor open this is skipped, so the engineer's typing is not replaced under
                // the cursor.
                grid->setCell(1, at.row, Q(edit->text));
            }
            break;
        case EditOrigin::Loaded:
            grid->setEditedCell(1, at.row, Q(edit->text));
            break;
        // Marked like a loaded edit, with a tip added to say that the value is a proposal.
        case EditOrigin::Applied:
            grid->setEditedCell(1, at.row, Q(edit->text), Tr(kAppliedTip));
            // The grid shows its first rows only: bring the cell into sight.
            grid->scrollToItem(grid->item(at.row, 1));
            break;
    }
}

// Entries are applied in order, so the last one for a target wins. Grid targets are written
// straight into the value column at the entry's row; clock and flow targets only choose a field,
// which is written once after the switch.
void MeterPanel::ShowTexts(const std::vector<ShowText>& texts) {
    for (const ShowText& s : texts) {
        const QString text = Q(s.text);
        QLineEdit* edit = nullptr;
        switch (s.target) {
            case Target::CompositionCell:
                composition->setCell(1, s.row, text);
                break;
            case Target::ParameterCell:
                parameters->setCell(1, s.row, text);
                break;
            case Target::ClockHours:
                edit = clock[0];
                break;
            case Target::ClockMinutes:
                edit = clock[1];
                break;
            case Target::ClockSeconds:
                edit = clock[2];
                break;
            case Target::ClockDay:
                edit = clock[3];
                break;
            case Target::ClockMonth:
                edit = clock[4];
                break;
            case Target::ClockYear:
                edit = clock[5];
                break;
            case Target::FlowRate:
                edit = flows_[0];
                break;
            case Target::FlowDaily:
                edit = flows_[1];
                break;
            case Target::FlowMonthly:
                edit = flows_[2];
                break;
        }
        // Null here means a grid cell, already written above, or a flow field this panel was not
        // given.
        if (edit != nullptr) {
            ShowValue(edit, text);
        }
    }
}

void MeterPanel::ShowPoint(const QString& speedText, const QString& overheatText) {
    ShowValue(speed, speedText);
    ShowValue(overheat, overheatText);
}

// Puts the same text into all six fields, which suits a placeholder; an actual time arrives part
// by part through ShowTexts.
void MeterPanel::ShowClock(const QString& text) {
    for (QLineEdit* e : clock) {
        ShowValue(e, text);
    }
}

void MeterPanel::ShowStatus(const QString& text) {
    ShowValue(status, text);
}

void MeterPanel::ShowProgress(int done, int total) {
    // Whole percent, rounded down: 5 of 12 gives 500 / 12 = 41. The total is the divisor, so
    // callers must not pass zero.
    progress->setValue(done * 100 / total);
    // Painted at once, so the bar moves even while the event loop is not running.
    progress->repaint();
}

void MeterPanel::ShowIdentity(const DeviceData& record) {
    // Going through SetCaption keeps the name a screen reader says equal to the new title.
    form::SetCaption(group, Tr(IdentityCaption(layout_.identityText, record)));
}

// Resets the two grids alone, which is all that gridsReset asks for; Clear builds on it for the
// whole panel. The tips go on the name column and start at row 1, because row 0 is the heading.
void MeterPanel::WriteStartTexts() {
    WriteGridStartTexts(composition, kCompositionRowInfo, DELN_TR_NOOP("deln", "Процент"),
                        kShareNotRead);
    WriteGridStartTexts(parameters, kParamRowInfo, DELN_TR_NOOP("deln", "Значение"), kNotRead);
    for (int row = 1; row < kCompositionRows; ++row) {
        composition->setCellTip(0, row, CompositionHelp(row));
    }
    for (int row = 1; row < kParamRows; ++row) {
        parameters->setCellTip(0, row, ParameterHelp(row));
    }
}

// Resets the last point, the flow fields and the clock, and leaves the grids, caption, status and
// progress bar as they are. Clear covers those four but does not touch the flow fields, and it
// shows the overheat as having no value where this shows 0.
void MeterPanel::Restart() {
    const QString noValue = Q(text::NoValue(form::DecimalSeparator()));
    ShowPoint(noValue, QStringLiteral("0"));
    for (QLineEdit* e : flows_) {
        if (e != nullptr) {
            ShowValue(e, noValue);
        }
    }
    ShowClock(Tr(text::kNoClock));
}

void MeterPanel::Clear() {
    WriteStartTexts();
    ShowClock(Q(text::kNoClock));
    const QString noValue = Q(text::NoValue(form::DecimalSeparator()));
    ShowPoint(noValue, noValue);
    form::SetCaption(group, Tr(layout_.clearedCaption));
    ShowStatus(Tr(text::kWaiting));
    progress->setValue(0);
}

void MeterPanel::Place(int left, int right) {
    // The group and the status line end together, a margin short of `right`.
    const int width = right - kMargin - left;
    // Below 420 the group keeps its minimum width, and only the status line gets shorter.
    group->setGeometry(left, 0, std::max(width, kGroupWidth), kGroupHeight);
    transmitLamp->move(left, kRowTop);
    receiveLamp->move(left + 24, kRowTop);
    progress->move(left + 48, kRowTop);
    status->setGeometry(left + 195, kRowTop, width - 195, 28);
    // Up to this width only the outer controls are placed; the boxes inside the group keep the
    // geometry they have.
    if (width <= kGroupWidth) {
        return;
    }
    // A wider group: the composition and the parameters side by side, each half of it, the clock
    // above the parameters; the grids' value columns take the extra width.
    const int column = (width - 3 * kInnerMargin) / 2;
    const int second = 2 * kInnerMargin + column;
    compositionGroup->setGeometry(kInnerMargin, compositionGroup->y(), column,
                                  compositionGroup->height());
    parameterGroup->setGeometry(second, parameterGroup->y(), column, parameterGroup->height());
    clockGroup->setGeometry(second, clockGroup->y(), column, clockGroup->height());
    for (StringGrid* grid : {composition, parameters}) {
        // Measured from the grid's present width, so repeated calls do not add up: in the example
        // above a 204-pixel grid gains 438 - 16 - 204 = 218, and the same call again gives 0. A
        // narrower column gives a negative value, which takes the width back from the value
        // column.
        const int extra = column - 2 * kInnerMargin - grid->width();
        grid->resize(grid->width() + extra, grid->height());
        grid->setNameValueWidths(grid->columnWidth(0), grid->columnWidth(1) + extra);
    }
}

void MeterPanel::SetVisible(bool visible) {
    // The lamps, progress bar and status line are siblings of the group, not its children, so
    // hiding the group would leave them on screen. The last-point box is listed because it too may
    // sit directly on the client; the other boxes follow the group.
    for (QWidget* w : std::initializer_list<QWidget*>{group, transmitLamp, receiveLamp, progress,
                                                      status, lastPointGroup}) {
        w->setVisible(visible);
    }
}

}  // namespace deln
