/*
 * Ties the chart and the point table to the point store and the two device records it is given by
 * reference, which must outlive it. Chart, Table, AddPoint and Place create the widgets on demand,
 * while ClearSeries and ShowTable do nothing before that. Analyse runs the comparison, which draws
 * through callbacks into this class, then keeps the model speeds for the table. Rows computes the
 * table's content afresh from the store and those speeds, so it works without widgets.
 */
#include "app/calibration_view.h"

#include <QChartView>
#include <QLabel>
#include <QWidget>

#include "app/calibration_chart.h"
#include "app/form_builders.h"
#include "app/string_grid.h"
#include "app/texts.h"
#include "calib/captions.h"

namespace deln {

using form::Q;

CalibrationView::CalibrationView(QWidget* client, QObject* chartMouseFilter, CalPoints& points,
                                 DeviceData& device, DeviceData& reference)
    : client_(client),
      mouseFilter_(chartMouseFilter),
      points_(points),
      device_(device),
      reference_(reference) {}

// Defined here, where CalibrationChart is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
CalibrationView::~CalibrationView() = default;

void CalibrationView::Build() {
    // Setting chart_ makes Built() true, which the ShowTable call below needs in order to fill the
    // table. The table must therefore exist by then, and the callback comes last, when both
    // widgets are ready.
    chart_ = std::make_unique<CalibrationChart>(client_, mouseFilter_);
    table_ = new StringGrid(1 + kPointsPerCalibration, static_cast<int>(kCalibrationColumns.size()),
                            false, client_);
    form::Name(table_, "CalibrationTable", Tr(DELN_TR_NOOP("deln", "Точки калибровки")));
    table_->setHeadingsWrap(true);  // the column titles take two lines
    table_->setRowHeight(0, 34);
    for (std::size_t c = 0; c < kCalibrationColumns.size(); ++c) {
        table_->setCell(static_cast<int>(c), 0, Tr(kCalibrationColumns[c]));
    }
    table_->hide();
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

StringGrid& CalibrationView::Table() {
    if (!Built()) {
        Build();
    }
    return *table_;
}

void CalibrationView::ClearSeries(int series) {
    if (Built()) {
        chart_->Clear(series);
    }
}

void CalibrationView::AddPoint(const ChartPoint& point) {
    Chart().Add(point);
}

// The table on screen keeps its old text until ShowTable is called.
void CalibrationView::ForgetModel() {
    modelSpeeds_ = {};
}

std::array<CalibrationRow, kPointsPerCalibration> CalibrationView::Rows() const {
    return CalibrationTable(points_, device_.pointCount, reference_.pointCount, modelSpeeds_,
                            form::DecimalSeparator());
}

void CalibrationView::ShowTable() {
    if (!Built()) {
        return;  // filled from the store when built
    }
    const auto rows = Rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        for (std::size_t column = 0; column < rows[k].size(); ++column) {
            // Row 0 holds the headings, so point k goes to row k + 1.
            table_->setCell(static_cast<int>(column), static_cast<int>(k) + 1, Tr(rows[k][column]));
        }
    }
}

AnalysisResult CalibrationView::Analyse(const std::function<std::string(int)>& compositionCell,
                                        const std::function<std::string(int)>& parameterCell,
                                        ModelInputs& model) {
    AnalysisIo io;
    io.compositionCell = compositionCell;
    io.parameterCell = parameterCell;
    io.clearSeries = [this](int series) { ClearSeries(series); };
    io.addPoint = [this](const ChartPoint& point) { AddPoint(point); };
    AnalysisResult result =
        RunComparativeAnalysis(io, points_, model, device_, reference_, form::DecimalSeparator());
    // When no model was drawn, the speeds of the earlier analysis stay. New ones are stored before
    // ShowTable, which reads them through Rows.
    if (result.modelDrawn) {
        modelSpeeds_ = result.modelSpeeds;
        ShowTable();
    }
    return result;
}

void CalibrationView::Place(int top, int width, int height) {
    // Chart() also creates table_, so this must come before the table is used below.
    CalibrationChart& chart = Chart();
    chart.view->setGeometry(4, top, 500, height - top - 4);
    chart.LargeMarkers();
    // The table starts at 512 and leaves 4 pixels on the right, hence 516. At a width of 1000 it
    // is 484 wide, and each column after the first gets (1000 - 516 - 44 - 4) / 6 = 72, rounded
    // down.
    table_->setGeometry(512, top, width - 516, 158);
    table_->setColumnWidth(0, 44);
    for (int c = 1; c < table_->columnCount(); ++c) {
        table_->setColumnWidth(c, (width - 516 - 44 - 4) / 6);
    }
    chart.speedReadout->move(512, top + 170);
    chart.overheatReadout->move(512, top + 194);
    // Build leaves these four hidden; they are shown only once they have their places.
    for (QWidget* w : std::initializer_list<QWidget*>{chart.view, table_, chart.speedReadout,
                                                      chart.overheatReadout}) {
        w->show();
    }
}

}  // namespace deln
