#pragma once

// Column widths for the calibration view's grids: every heading word and every value whole, the
// room left shared out, and row 0 as high as the most wrapped heading.

#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cstddef>

#include "app/widgets/string_grid.h"
#include "service/text/texts.h"

namespace deln {

inline constexpr int kGridRowHeight = 20;  // of the grids' value rows
inline constexpr int kCellPadding = 8;     // room a cell leaves around its text

// The widest word of a heading, which it cannot wrap inside.
inline int WidestWord(const QFontMetrics& metrics, const QString& heading) {
    int widest = 0;
    for (const QString& word : heading.split(QLatin1Char(' '))) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return widest;
}

// Returns the grid's height for all its rows. `headings` and `widest` are marked texts.
template <std::size_t N, typename Text>
int FitColumns(StringGrid* grid, int width, const std::array<Text, N>& headings,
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
    return frame + heading + 6 + (grid->rowCount() - 1) * kGridRowHeight;
}

}  // namespace deln
