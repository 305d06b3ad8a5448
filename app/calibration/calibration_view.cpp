/*
 * Shows a CalibrationSession as a chart, tables and text lines, and sends the engineer's input
 * back to it. The widgets are made by Build on first need; until then the signal handlers do
 * nothing, except that a new point forces the build. Each refresh reads the session afresh instead
 * of keeping a copy. ShowTable runs ShowAssessment, which ends in ShowAsFound, and that order
 * matters because the last step may replace a verdict the one before it wrote. Place lays out two
 * columns and sets placed_, from which point ShowAsFound chooses between the two small tables that
 * share one spot.
 */
#include "app/calibration/calibration_view.h"

#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "app/calibration/calibration_chart.h"
#include "app/calibration/column_fit.h"
#include "app/widgets/form_builders.h"
#include "app/widgets/string_grid.h"
#include "calib/captions.h"
#include "calib/report.h"
#include "link/numtext.h"
#include "link/registers.h"
#include "service/session/calibration_session.h"
#include "service/session/meter_line.h"
#include "service/text/texts.h"

namespace deln {

using form::Q;

namespace {

constexpr int kChartLeft = 4;
constexpr int kChartWidth = 440;
// The left column spans x from 4 to 444, so with this gap the right one starts at 452.
constexpr int kGap = 8;
constexpr int kLineHeight = 18;
constexpr int kEditHeight = 23;
constexpr int kCompositionWidth = 216;

constexpr const char* kNotWrittenYet = DELN_TR_NOOP("deln", "%1 — в прибор не записан");
constexpr const char* kMeterHolds = DELN_TR_NOOP("deln", "В приборе: %1");
constexpr const char* kRuleCaption = DELN_TR_NOOP("deln", "Правило");
constexpr const char* kAsFoundVerdict = DELN_TR_NOOP("deln", "До регулировки: %1");
constexpr const char* kAdjustmentWritten =
    DELN_TR_NOOP("deln", "Коэффициент записан в прибор: Калибровка → Калибровка после регулировки");

// The widest text a column shows, beside its heading.
constexpr std::array<const char*, kCalibrationColumnCount> kWidestValues = {
    "5", "99,999", "99,99", "99,999", "99,99", "-99,99", "9,99", "99,999", "не годен"};

// The run before the adjustment, in the view: the deviation, U and the verdict of each point.
constexpr std::array<const char*, 4> kAsFoundColumns = {
    DELN_TR_NOOP("deln", "Точка"), DELN_TR_NOOP("deln", "Отклонение до регулировки, %"),
    DELN_TR_NOOP("deln", "U, %"), DELN_TR_NOOP("deln", "Вывод")};
// Runs parallel to kAsFoundColumns: entry c names the column of the stored run that fills column c
// of the small table. A change to one array needs the same change in the other.
constexpr std::array<int, 4> kAsFoundFrom = {cal_column::kPoint, cal_column::kDeviation,
                                             cal_column::kUncertainty, cal_column::kVerdict};

// An empty text also clears the colour, so callers may pass any `fit` along with it.
void SetVerdict(QLabel* label, const QString& text, bool fit) {
    label->setText(text);
    label->setStyleSheet(
        text.isEmpty() ? QString()
                       : QStringLiteral("color: %1")
                             .arg(fit ? QStringLiteral("#006400") : QStringLiteral("#B00000")));
}

QLabel* Line(QWidget* parent, const char* name, bool bold) {
    auto* label = new QLabel(parent);
    form::Name(label, name);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    // Hidden explicitly, since a child that was not would appear as soon as its parent is shown.
    // Place shows the lines later.
    label->hide();
    return label;
}

template <std::size_t N>
StringGrid* Titled(QWidget* parent, const char* name, std::string_view accessible,
                   const std::array<const char*, N>& titles) {
    // Row 0 holds the headings, so point k, counted from zero, belongs in row k + 1; the fill
    // loops below rely on this. The column count comes from the title array.
    auto* grid = new StringGrid(1 + kPointsPerCalibration, static_cast<int>(N), false, parent);
    form::Name(grid, name, Tr(accessible));
    grid->setHeadingsWrap(true);  // the column titles take two lines
    for (std::size_t c = 0; c < N; ++c) {
        grid->setCell(static_cast<int>(c), 0, Tr(titles[c]));
    }
    grid->hide();
    return grid;
}

}  // namespace

// Connects signals and creates no widgets. The handlers use `this`, but `client_` is their
// context, so the connections end with the client or the sender; the view has to live as long as
// they do.
CalibrationView::CalibrationView(QWidget* client, QObject* chartMouseFilter,
                                 CalibrationSession& calibration, const MeterLine& device)
    : client_(client), mouseFilter_(chartMouseFilter), calibration_(calibration), device_(device) {
    QObject::connect(&device_, &MeterLine::editChanged, client_, [this](const GridRow& at) {
        // Of all edits on the device's line, this cell alone changes what is shown here: whether
        // the suggested coefficient still waits to be written.
        if (at.grid == Grid::Parameters && at.row == param_row::kSpeedCoefficient) {
            ShowTable();
        }
    });
    QObject::connect(&calibration_, &CalibrationSession::seriesCleared, client_,
                     [this](int series) { ClearSeries(series); });
    QObject::connect(&calibration_, &CalibrationSession::pointAdded, client_,
                     [this](const ChartPoint& point) { AddPoint(point); });
    QObject::connect(&calibration_, &CalibrationSession::changed, client_, [this] { ShowTable(); });
    QObject::connect(&calibration_, &CalibrationSession::captureChanged, client_,
                     [this] { ShowCapture(); });
}

CalibrationView::~CalibrationView() = default;

void CalibrationView::Build() {
    // From this assignment on Built() is true while the other widgets are still null. Anything
    // that refreshes them must therefore wait until the end of this method.
    chart_ = std::make_unique<CalibrationChart>(client_, mouseFilter_);
    table_ = Titled(client_, "CalibrationTable", DELN_TR_NOOP("deln", "Точки калибровки"),
                    kCalibrationColumns);
    runCaption_ = Line(client_, "RunCaption", true);
    captureStatus_ = Line(client_, "CaptureStatus", false);
    ruleLabel_ = Line(client_, "RuleLabel", false);
    ruleLabel_->setText(Tr(kRuleCaption));
    rule = new QComboBox(client_);
    form::Name(rule, "DecisionRule", Tr(report_text::kRule));
    // Each item carries its enum value as data, so the handler and ShowCapture depend neither on
    // the order of the items nor on their translated text.
    for (const DecisionRule r : {DecisionRule::kSimpleAcceptance, DecisionRule::kGuardBand}) {
        rule->addItem(Tr(RuleText(r)), static_cast<int>(r));
    }
    ruleLabel_->setBuddy(rule);
    rule->hide();
    // Connected after the items are added: the first addItem moves the index from -1 to 0, and the
    // handler would take that for a choice and write it into the session.
    QObject::connect(rule, &QComboBox::currentIndexChanged, rule, [this] {
        // The conditions hold more than the rule, so the whole set is read, one field replaced,
        // and the set written back only if it differs.
        CaptureConditions conditions = calibration_.Conditions();
        conditions.rule = static_cast<DecisionRule>(rule->currentData().toInt());
        if (conditions != calibration_.Conditions()) {
            calibration_.SetConditions(conditions);
        }
    });

    limitLabel_ = Line(client_, "PermittedErrorLabel", false);
    limitLabel_->setText(Tr(kPermittedErrorCaption));
    permittedError = new QLineEdit(client_);
    form::Name(permittedError, "PermittedError", Tr(kPermittedErrorCaption));
    limitLabel_->setBuddy(permittedError);
    permittedError->hide();
    // Fires on Enter and when the field loses focus. The text goes to the session as typed, with
    // the decimal separator to read it by, and a failure is left to the guard.
    QObject::connect(permittedError, &QLineEdit::editingFinished, permittedError, [this] {
        Guarded([this] {
            calibration_.SetPermittedError(permittedError->text().toStdString(),
                                           form::DecimalSeparator());
        });
    });
    verdict_ = Line(client_, "DeviceVerdict", true);
    suggestion_ = Line(client_, "Suggestion", true);
    correction = Titled(client_, "CorrectionTable", report_text::kCorrection, kCorrectionColumns);
    asFound = Titled(client_, "AsFoundTable", report_text::kAsFound, kAsFoundColumns);
    correctedVerdict_ = Line(client_, "CorrectedVerdict", true);
    apply = new QPushButton(Tr(DELN_TR_NOOP("deln", "Применить коэффициент")), client_);
    form::Name(apply, "ApplyCoefficient");
    apply->setToolTip(
        Tr(DELN_TR_NOOP("deln",
                        "В ячейку «Коеф скорости» параметров прибора; записать в прибор: "
                        "Ctrl+F1")));
    apply->hide();
    QObject::connect(apply, &QPushButton::clicked, apply, [this] {
        Guarded([this] { calibration_.ApplyCoefficient(form::DecimalSeparator()); });
    });

    // Changes signalled before the build were skipped, so the present state is fetched now.
    ShowTable();
    ShowCapture();
    // Comes last, so that the window finds each widget created and filled.
    if (onBuilt_) {
        onBuilt_();
    }
}

CalibrationChart& CalibrationView::Chart() {
    if (!Built()) {
        Build();
    }
    return *chart_;
}

const CalibrationChart& CalibrationView::Chart() const {
    // Building on first use changes members even through a const reference. The cast is valid as
    // long as the view object itself is not declared const.
    return const_cast<CalibrationView*>(this)->Chart();
}

StringGrid& CalibrationView::Table() {
    if (!Built()) {
        Build();
    }
    return *table_;
}

void CalibrationView::Guarded(const std::function<void()>& action) {
    if (guard_) {
        guard_(action);
    } else {
        // With no guard set, an exception from the action passes on to the caller.
        action();
    }
}

void CalibrationView::ClearSeries(int series) {
    if (Built()) {
        chart_->Clear(series);
    }
}

void CalibrationView::AddPoint(const ChartPoint& point) {
    Chart().Add(point);
}

void CalibrationView::ShowTable() {
    if (!Built()) {
        return;  // filled from the session when built
    }
    const auto rows = calibration_.Rows(form::DecimalSeparator());
    // Text and tip are both set for each row the session returns; an empty tip removes one left by
    // an earlier value.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        for (std::size_t column = 0; column < kCalibrationColumnCount; ++column) {
            const int c = static_cast<int>(column);
            const int r = static_cast<int>(k) + 1;
            table_->setCell(c, r, Tr(rows[k].shown[column]));
            // The whole value where the cell shows it rounded.
            table_->setCellTip(c, r,
                               rows[k].full[column] == rows[k].shown[column]
                                   ? QString()
                                   : Q(rows[k].full[column]));
        }
    }
    ShowAssessment();
}

void CalibrationView::ShowAssessment() {
    // Fetched once, so the verdicts, the suggestion and the corrected deviations below all come
    // from the same assessment.
    const CalibrationAssessment a = calibration_.Assessment();
    // Nothing to say of the device before its first point is compared.
    const bool compared = std::ranges::any_of(
        a.points, [](const PointAssessment& p) { return p.deviation.has_value(); });
    SetVerdict(verdict_, compared ? Tr(DeviceVerdictText(a.verdict)) : QString(),
               a.verdict == DeviceVerdict::kFit);
    // Before the fifth point there is nothing to suggest yet, and nothing to say about it.
    QString suggestion = a.noSuggestion == NoSuggestion::kTooFewPoints
                             ? QString()
                             : Tr(SuggestionText(a, form::DecimalSeparator()));
    // A coefficient waiting to be written is not the meter's: the line says so, its tip what the
    // meter holds.
    const GridRow coefficient{Grid::Parameters, param_row::kSpeedCoefficient};
    // Stays empty unless an edit is pending, and setting it then clears the tip of an earlier one.
    QString held;
    if (!suggestion.isEmpty() && device_.EditAt(coefficient) != nullptr) {
        suggestion = Tr(kNotWrittenYet).arg(suggestion);
        held = Tr(kMeterHolds).arg(Tr(device_.HeldText(coefficient)));
    }
    suggestion_->setToolTip(held);
    suggestion_->setText(suggestion);
    const auto rows = CorrectionRows(a, form::DecimalSeparator());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        for (std::size_t column = 0; column < rows[k].size(); ++column) {
            correction->setCell(static_cast<int>(column), static_cast<int>(k) + 1,
                                Tr(rows[k][column]));
        }
    }
    // Written first in any case; ShowAsFound at the end of this method puts the earlier run's
    // verdict over it when there is one.
    SetVerdict(correctedVerdict_, Tr(CorrectedVerdictText(a.correctedVerdict)),
               a.correctedVerdict == DeviceVerdict::kFit);
    // The button needs a coefficient to apply, so it follows the suggestion's presence and not the
    // verdict.
    apply->setEnabled(a.suggestedCoefficient.has_value());
    ShowAsFound();
}

void CalibrationView::ShowAsFound() {
    const std::optional<ReportRun>& run = calibration_.AsFound();
    // A stored as-found run means that an adjustment has been made, so the points in the main
    // table are then the ones captured after it.
    runCaption_->setText(Tr(run ? report_text::kAsLeft : report_text::kAsFound));
    // The cells are blanked when there is no run, so an earlier calibration's values do not
    // linger.
    for (std::size_t k = 0; k < kPointsPerCalibration; ++k) {
        for (std::size_t c = 0; c < kAsFoundFrom.size(); ++c) {
            asFound->setCell(
                static_cast<int>(c), static_cast<int>(k) + 1,
                run ? Tr(run->points[k][static_cast<std::size_t>(kAsFoundFrom[c])]) : QString());
        }
    }
    // There is no else branch: without a run, the text ShowAssessment wrote stays in the label.
    if (run) {
        // For comparison: the verdict the record stands on is the one above, after it.
        SetVerdict(correctedVerdict_,
                   run->verdict.empty() ? QString() : Tr(kAsFoundVerdict).arg(Tr(run->verdict)),
                   run->verdict == DeviceVerdictText(DeviceVerdict::kFit));
    }
    // Both tables occupy the same rectangle, so exactly one is shown. Before Place has run both
    // stay hidden, whatever the session reports.
    if (placed_) {
        correction->setVisible(!run);
        asFound->setVisible(run.has_value());
    }
}

void CalibrationView::ShowCapture() {
    if (!Built()) {
        return;
    }
    MarkedText status = calibration_.CaptureStatus(form::DecimalSeparator());
    // The hint to go on after the adjustment gives way to any status the capture itself reports.
    if (status.empty() && calibration_.AsLeftAvailable()) {
        status = MarkedText{kAdjustmentWritten, {}};
    }
    captureStatus_->setText(Tr(status));
    // The box follows the session here, so its change handler is kept quiet. A rule that is not
    // among the items gives index -1, which leaves nothing selected.
    const QSignalBlocker quiet(rule);
    rule->setCurrentIndex(rule->findData(static_cast<int>(calibration_.Conditions().rule)));
}

QRect CalibrationView::Place(int top, int width, int height) {
    // Has to come first: it calls Chart(), which builds the widgets, while PlaceResults uses their
    // pointers directly.
    PlaceChart(top, height);
    const QRect composition = PlaceResults(top, width, height);
    CalibrationChart& chart = Chart();
    for (QWidget* w : std::initializer_list<QWidget*>{
             chart.view, table_, chart.speedReadout, chart.overheatReadout, limitLabel_,
             permittedError, verdict_, suggestion_, correctedVerdict_, apply, runCaption_,
             captureStatus_, ruleLabel_, rule}) {
        w->show();
    }
    // Set before ShowAsFound, which shows one of the two small tables only when this is true.
    // Neither is in the list above for that reason.
    placed_ = true;
    ShowAsFound();
    return composition;
}

void CalibrationView::PlaceChart(int top, int height) {
    CalibrationChart& chart = Chart();
    // On the left: which run, the rule, and how the capture goes; under them the chart with its
    // read-out on one line.
    ruleLabel_->adjustSize();
    const int ruleRight = kChartLeft + kChartWidth;
    rule->adjustSize();
    // The row is filled from the right: the box takes the width it needs, its label goes to the
    // left of it, and the run's caption gets what remains.
    rule->setGeometry(ruleRight - rule->width(), top, rule->width(), kEditHeight);
    ruleLabel_->move(rule->x() - 6 - ruleLabel_->width(), top + 4);
    runCaption_->setGeometry(kChartLeft + 4, top + 3, ruleLabel_->x() - kChartLeft - 12,
                             kLineHeight);
    captureStatus_->setGeometry(kChartLeft + 4, top + kEditHeight + 4, kChartWidth - 4,
                                kLineHeight);
    const int chartTop = top + kEditHeight + kLineHeight + 8;
    // `height` counts from the client's top edge, not from `top`. With top 100 and height 600 the
    // chart starts at 149, the read-out at 578, and the chart is 578 - 2 - 149 = 427 high.
    const int readoutTop = height - 4 - kLineHeight;
    chart.view->setGeometry(kChartLeft, chartTop, kChartWidth, readoutTop - 2 - chartTop);
    chart.LargeMarkers();
    // Runs at each placing, so laying the view out again also returns a zoomed chart to the fit.
    chart.FollowPoints();
    chart.ReadoutPlaceholders();
    chart.speedReadout->move(kChartLeft + 4, readoutTop);
    chart.overheatReadout->move(kChartLeft + kChartWidth / 2, readoutTop);
}

QRect CalibrationView::PlaceResults(int top, int width, int height) {
    // On the right: the table, the permitted error with the verdict, the suggestion, and under
    // it the deviations after the change beside the composition.
    const int left = kChartLeft + kChartWidth + kGap;
    const int right = width - 4;
    // FitColumns sets the column widths and returns the height the table then needs, from which
    // all the rows below are stacked through `y`.
    const int tableHeight = FitColumns(table_, right - left, kCalibrationColumns, kWidestValues);
    table_->setGeometry(left, top, right - left, tableHeight);

    int y = top + tableHeight + kGap;
    limitLabel_->adjustSize();
    limitLabel_->move(left, y + 3);
    // QRect::right() is the last pixel inside, x + width - 1, so adding 6 leaves five free pixels.
    // The label must have its final size by now.
    permittedError->setGeometry(limitLabel_->geometry().right() + 6, y, 64, 21);
    verdict_->setGeometry(permittedError->geometry().right() + 16, y + 2,
                          right - permittedError->geometry().right() - 16, kLineHeight);
    y += 21 + kGap;
    suggestion_->setGeometry(left, y, right - left, kLineHeight);
    y += kLineHeight + kGap;

    // With width 1000 the right edge is 996, so the composition starts at 780 and the correction
    // table gets 780 - 8 - 452 = 320. Both start at the same `y`.
    const QRect composition(right - kCompositionWidth, y, kCompositionWidth, height - 4 - y);
    const int correctionWidth = composition.left() - kGap - left;
    static constexpr std::array<const char*, kCorrectionColumns.size()> kWidestCorrection = {
        "5", "-99,99", "не годен"};
    const int correctionHeight =
        FitColumns(correction, correctionWidth, kCorrectionColumns, kWidestCorrection);
    correction->setGeometry(left, y, correctionWidth, correctionHeight);
    static constexpr std::array<const char*, kAsFoundColumns.size()> kWidestAsFound = {
        "5", "-99,99", "9,99", "не годен"};
    // The returned height is not used: this table takes the correction table's rectangle, so the
    // lines beneath do not move when the two are swapped.
    FitColumns(asFound, correctionWidth, kAsFoundColumns, kWidestAsFound);
    asFound->setGeometry(correction->geometry());
    y += correctionHeight + 4;
    correctedVerdict_->setGeometry(left, y, correctionWidth, kLineHeight);
    y += kLineHeight + 4;
    apply->adjustSize();
    apply->move(left, y);
    return composition;
}

}  // namespace deln
