#pragma once

// The windows' font: 8 points (11 pixels) of a plain sans face, at the same pixel size on every
// screen.

#include <QFont>
#include <QStringList>

namespace deln {

inline constexpr int kFontPixels = 11;

inline QFont WindowFont() {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(kFontPixels);
    return f;
}

}  // namespace deln
