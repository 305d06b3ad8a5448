// The trend window's redraw, offscreen: every series of a ring of N samples at one a second
// decimated to the chart's pixel columns and handed to the chart, with "всё" shown. The limit for
// a day (86 400 samples) is 10 ms.
//   trend-view-bench [--runs N]

#include <QApplication>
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
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs") {
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        }
    }
    std::printf("samples     median ms   max ms   (%d redraws, %zu series, all visible)\n", runs,
                deln::kTrendSeriesTitles.size());
    for (const std::size_t n : {std::size_t{1000}, std::size_t{10000}, std::size_t{86400},
                                std::size_t{100000}, std::size_t{1000000}}) {
        deln::TrendView view(Samples(n), QStringLiteral("bench"));
        for (auto* box : view.visible) {
            box->setChecked(true);
        }
        view.span->setCurrentIndex(static_cast<int>(deln::TrendView::kSpans.size()) - 1);
        view.resize(1280, 800);
        view.show();
        QCoreApplication::processEvents();
        std::vector<double> ms;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            view.Redraw();
            ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%9zu   %9.2f   %6.2f\n", n, ms[ms.size() / 2], ms.back());
    }
    return 0;
}
