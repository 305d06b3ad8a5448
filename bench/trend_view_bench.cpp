// The trend window's redraw, offscreen: every series of a ring of N samples at one a second
// decimated to the chart's pixel columns, the axes fitted, and the chart painted (the axes and
// every line), with "всё" shown. The limit for a day (86 400 samples) is 10 ms.
//   trend-view-bench [--runs N] [--samples N]   (--samples: that size only, for a profile)

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/trend/trend_view.h"
#include "trend/series_buffer.h"
#include "trend/trend_texts.h"

namespace {

// A poll a second: steps of speed with noise, temperatures drifting, flows growing.
std::unique_ptr<deln::SeriesBuffer> Samples(std::size_t n) {
    auto b = std::make_unique<deln::SeriesBuffer>(deln::kTrendSeriesTitles.size(), n);
    std::vector<float> v(deln::kTrendSeriesTitles.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double step = static_cast<double>((i / 600) % 5) * 5 + 0.5;
        for (std::size_t s = 0; s < v.size(); ++s) {
            v[s] = static_cast<float>(step + static_cast<double>(s) +
                                      0.01 * std::sin(static_cast<double>(i * (s + 1))));
        }
        b->Append(1.8e9 + static_cast<double>(i), v);
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 20;
    std::vector<std::size_t> sizes = {1000, 10000, 86400, 100000, 1000000};
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs") {
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        } else if (QByteArray(argv[i]) == "--samples") {
            sizes = {std::max<std::size_t>(1, QByteArray(argv[i + 1]).toULongLong())};
        }
    }
    std::printf("(%d redraws, %zu series, all visible; ms, median and max)\n", runs,
                deln::kTrendSeriesTitles.size());
    std::printf("  samples   whole redraw      decimation + axes   layout + paint\n");
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (const std::size_t n : sizes) {
        deln::TrendView view(Samples(n), QStringLiteral("bench"));
        for (auto* box : view.visible) {
            box->setChecked(true);
        }
        view.span->setCurrentIndex(static_cast<int>(deln::TrendView::kSpans.size()) - 1);
        view.resize(1280, 800);
        view.show();
        QCoreApplication::processEvents();
        std::vector<double> whole;
        std::vector<double> data;
        std::vector<double> paint;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            view.Redraw();
            const qint64 drawn = t.nsecsElapsed();
            QCoreApplication::sendPostedEvents();  // the chart lays out its axes
            view.chart->viewport()->repaint();
            const qint64 shown = t.nsecsElapsed();
            whole.push_back(static_cast<double>(shown) / 1e6);
            data.push_back(static_cast<double>(drawn) / 1e6);
            paint.push_back(static_cast<double>(shown - drawn) / 1e6);
        }
        const double wholeMax = *std::max_element(whole.begin(), whole.end());
        std::printf("%9zu   %6.2f (%6.2f)   %6.2f              %6.2f\n", n, median(whole), wholeMax,
                    median(data), median(paint));
    }
    return 0;
}
