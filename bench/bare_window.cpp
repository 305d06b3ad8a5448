// The reference for the start-up and memory figures: an empty QMainWindow of the program's size
// in a program linked with the same Qt modules. Whatever the real program costs beyond this is
// its own.
//
// With --hidden-chart it also builds, and hides, a chart like the program's calibration chart
// (four line series, two value axes): the difference between the two is what that chart costs
// a start-up that never shows it.
//
// An empty window draws no text, so it never starts the font machinery that any real window
// needs. --text puts one line of Cyrillic text in it, which separates that cost from the rest.

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QMainWindow>
#include <QValueAxis>

namespace {

void AddHiddenChart(QMainWindow& window) {
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* bottom = new QValueAxis(chart);
    bottom->setRange(0, 12);
    bottom->setTitleText(QStringLiteral("x"));
    auto* left = new QValueAxis(chart);
    left->setRange(0, 100);
    left->setTitleText(QStringLiteral("y"));
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    for (int i = 0; i < 4; ++i) {
        auto* s = new QLineSeries(chart);
        chart->addSeries(s);
        s->setPointsVisible(true);
        s->attachAxis(bottom);
        s->attachAxis(left);
    }
    auto* view = new QChartView(chart, &window);
    view->hide();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare-window"));
    window.resize(424, 294);
    const QStringList args = QApplication::arguments();
    if (args.contains(QStringLiteral("--text"))) {
        window.setCentralWidget(new QLabel(QStringLiteral("Связь в норме: 0,0"), &window));
    }
    if (args.contains(QStringLiteral("--hidden-chart"))) {
        AddHiddenChart(window);
    }
    window.show();
    return QApplication::exec();
}
