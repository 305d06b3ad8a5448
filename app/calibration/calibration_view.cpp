#include "app/calibration/calibration_view.h"

#include <QChartView>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "app/calibration/calibration_chart.h"
#include "app/session/calibration_session.h"
#include "app/session/meter_line.h"
#include "app/text/texts.h"
#include "app/widgets/form_builders.h"
#include "app/widgets/string_grid.h"
#include "calib/captions.h"
#include "calib/report.h"
#include "link/numtext.h"
#include "link/registers.h"

namespace deln {

using form::Q;

namespace {

constexpr int kChartLeft = 4;
constexpr int kChartWidth = 500;
constexpr int kGap = 8;
constexpr int kLineHeight = 18;
constexpr int kRowHeight = 20;  // of the grids' value rows
constexpr int kCompositionWidth = 224;
// Room a cell leaves around its text.
constexpr int kCellPadding = 8;

constexpr const char* kNotWrittenYet = DELN_TR_NOOP("deln", "%1 — в прибор не записан");
constexpr const char* kMeterHolds = DELN_TR_NOOP("deln", "В приборе: %1");

// The widest text a column shows, beside its heading.
constexpr std::array<const char*, kCalibrationColumnCount> kWidestValues = {
    "5", "99,999", "99,99", "99,999", "99,99", "-99,99", "99,999", "не годен"};

void SetVerdict(QLabel* label, std::string_view text, bool fit) {
    label->setText(Tr(text));
    label->setStyleSheet(
        text.empty() ? QString()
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
    label->hide();
    return label;
}

// The widest word of a heading, which it cannot wrap inside.
int WidestWord(const QFontMetrics& metrics, const QString& heading) {
    int widest = 0;
    for (const QString& word : heading.split(QLatin1Char(' '))) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return widest;
}

// Column widths that show every heading word and value whole, the room left shared out; row 0
// as high as the most wrapped heading. Returns the grid's height for all its rows.
template <std::size_t N>
int FitColumns(StringGrid* grid, int width, const std::array<const char*, N>& headings,
               const std::array<const char*, N>& widest) {
    const QFontMetrics metrics(grid->font());
    // A grid not shown yet may not know its frame's width: the style's is no less.
    const int frame =
        2 * std::max(grid->frameWidth(), grid->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    std::array<int, N> need{};
    int total = 0;
    for (std::size_t c = 0; c < N; ++c) {
        need[c] = kCellPadding + std::max(WidestWord(metrics, Tr(headings[c])),
                                          metrics.horizontalAdvance(Tr(widest[c])));
        total += need[c];
    }
    const int spare = std::max(0, width - frame - total);
    int heading = 0;
    for (std::size_t c = 0; c < N; ++c) {
        // The point number keeps its width; the others share what is left.
        const int w = need[c] + (c == 0 ? 0 : spare / static_cast<int>(N - 1));
        grid->setColumnWidth(static_cast<int>(c), w);
        heading = std::max(heading, metrics
                                        .boundingRect(QRect(0, 0, w - kCellPadding, 1000),
                                                      Qt::TextWordWrap, Tr(headings[c]))
                                        .height());
    }
    grid->setRowHeight(0, heading + 6);
    return frame + heading + 6 + (grid->rowCount() - 1) * kRowHeight;
}

}  // namespace

CalibrationView::CalibrationView(QWidget* client, QObject* chartMouseFilter,
                                 CalibrationSession& calibration, const MeterLine& device)
    : client_(client), mouseFilter_(chartMouseFilter), calibration_(calibration), device_(device) {
    QObject::connect(&device_, &MeterLine::editChanged, client_, [this](const GridRow& at) {
        if (at.grid == Grid::Parameters && at.row == param_row::kSpeedCoefficient) {
            ShowTable();
        }
    });
    QObject::connect(&calibration_, &CalibrationSession::seriesCleared, client_,
                     [this](int series) { ClearSeries(series); });
    QObject::connect(&calibration_, &CalibrationSession::pointAdded, client_,
                     [this](const ChartPoint& point) { AddPoint(point); });
    QObject::connect(&calibration_, &CalibrationSession::changed, client_, [this] { ShowTable(); });
}

CalibrationView::~CalibrationView() = default;

void CalibrationView::Build() {
    chart_ = std::make_unique<CalibrationChart>(client_, mouseFilter_);
    table_ = new StringGrid(1 + kPointsPerCalibration, static_cast<int>(kCalibrationColumnCount),
                            false, client_);
    form::Name(table_, "CalibrationTable", Tr(DELN_TR_NOOP("deln", "Точки калибровки")));
    table_->setHeadingsWrap(true);  // the column titles take two lines
    table_->setRowHeight(0, 34);
    for (std::size_t c = 0; c < kCalibrationColumnCount; ++c) {
        table_->setCell(static_cast<int>(c), 0, Tr(kCalibrationColumns[c]));
    }
    table_->hide();

    limitLabel_ = Line(client_, "PermittedErrorLabel", false);
    limitLabel_->setText(Tr(kPermittedErrorCaption));
    permittedError = new QLineEdit(client_);
    form::Name(permittedError, "PermittedError", Tr(kPermittedErrorCaption));
    limitLabel_->setBuddy(permittedError);
    permittedError->hide();
    QObject::connect(permittedError, &QLineEdit::editingFinished, permittedError, [this] {
        Guarded([this] {
            calibration_.SetPermittedError(permittedError->text().toStdString(),
                                           form::DecimalSeparator());
        });
    });
    verdict_ = Line(client_, "DeviceVerdict", true);
    suggestion_ = Line(client_, "Suggestion", true);
    correction = new StringGrid(1 + kPointsPerCalibration,
                                static_cast<int>(kCorrectionColumns.size()), false, client_);
    form::Name(correction, "CorrectionTable", Tr(report_text::kCorrection));
    correction->setHeadingsWrap(true);
    for (std::size_t c = 0; c < kCorrectionColumns.size(); ++c) {
        correction->setCell(static_cast<int>(c), 0, Tr(kCorrectionColumns[c]));
    }
    correction->hide();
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

    ShowTable();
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
    const CalibrationAssessment a = calibration_.Assessment();
    // Nothing to say of the device before its first point is compared.
    const bool compared = std::ranges::any_of(
        a.points, [](const PointAssessment& p) { return p.deviation.has_value(); });
    SetVerdict(verdict_, compared ? DeviceVerdictText(a.verdict) : std::string_view(),
               a.verdict == DeviceVerdict::kFit);
    // Before the fifth point there is nothing to suggest yet, and nothing to say about it.
    QString suggestion = a.noSuggestion == NoSuggestion::kTooFewPoints
                             ? QString()
                             : Tr(SuggestionText(a, form::DecimalSeparator()));
    // A coefficient waiting to be written is not the meter's: the line says so, its tip what the
    // meter holds.
    const GridRow coefficient{Grid::Parameters, param_row::kSpeedCoefficient};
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
    SetVerdict(correctedVerdict_, CorrectedVerdictText(a.correctedVerdict),
               a.correctedVerdict == DeviceVerdict::kFit);
    apply->setEnabled(a.suggestedCoefficient.has_value());
}

QRect CalibrationView::Place(int top, int width, int height) {
    CalibrationChart& chart = Chart();
    // The chart on the left, its read-out on one line under it.
    const int readoutTop = height - 4 - kLineHeight;
    chart.view->setGeometry(kChartLeft, top, kChartWidth, readoutTop - 2 - top);
    chart.LargeMarkers();
    chart.FollowPoints();
    chart.ReadoutPlaceholders();
    chart.speedReadout->move(kChartLeft + 4, readoutTop);
    chart.overheatReadout->move(kChartLeft + kChartWidth / 2, readoutTop);

    // On the right: the table, the permitted error with the verdict, the suggestion, and under
    // it the deviations after the change beside the composition.
    const int left = kChartLeft + kChartWidth + kGap;
    const int right = width - 4;
    const int tableHeight = FitColumns(table_, right - left, kCalibrationColumns, kWidestValues);
    table_->setGeometry(left, top, right - left, tableHeight);

    int y = top + tableHeight + kGap;
    limitLabel_->adjustSize();
    limitLabel_->move(left, y + 3);
    permittedError->setGeometry(limitLabel_->geometry().right() + 6, y, 64, 21);
    verdict_->setGeometry(permittedError->geometry().right() + 16, y + 2,
                          right - permittedError->geometry().right() - 16, kLineHeight);
    y += 21 + kGap;
    suggestion_->setGeometry(left, y, right - left, kLineHeight);
    y += kLineHeight + kGap;

    const QRect composition(right - kCompositionWidth, y, kCompositionWidth, height - 4 - y);
    const int correctionWidth = composition.left() - kGap - left;
    static constexpr std::array<const char*, kCorrectionColumns.size()> kWidestCorrection = {
        "5", "-99,99", "не годен"};
    const int correctionHeight =
        FitColumns(correction, correctionWidth, kCorrectionColumns, kWidestCorrection);
    correction->setGeometry(left, y, correctionWidth, correctionHeight);
    y += correctionHeight + 4;
    correctedVerdict_->setGeometry(left, y, correctionWidth, kLineHeight);
    y += kLineHeight + 4;
    apply->adjustSize();
    apply->move(left, y);

    for (QWidget* w : std::initializer_list<QWidget*>{
             chart.view, table_, chart.speedReadout, chart.overheatReadout, limitLabel_,
             permittedError, verdict_, suggestion_, correction, correctedVerdict_, apply}) {
        w->show();
    }
    return composition;
}

}  // namespace deln
