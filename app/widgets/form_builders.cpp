/*
 * Creates the form's controls as children of the parent passed in, which then owns them, so
 * callers keep plain pointers. Positions are pixels relative to that parent, and no layout manager
 * moves them afterwards. The builders share Name for the object and accessible names, and
 * ValueColour for the background of value fields. A group box's bold font passes down to the
 * controls inside it, and Regular takes it off a single control.
 */
#include "app/widgets/form_builders.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QProgressBar>
#include <QStyle>
#include <QStyleFactory>

#include "app/widgets/com_led.h"
#include "app/widgets/string_grid.h"
#include "service/text/separator.h"

namespace deln::form {

namespace {

const QColor kValueColour(0xE5, 0xE5, 0xE5);
constexpr int kStatusFontPixels = 16;  // 12 points
// The grids show their longest names and "Неизвестно" in full in the Cyrillic sans fonts of
// Linux.
constexpr int kGridWidth = 204;
constexpr int kGridHeight = 129;
constexpr int kNameColumn = 104;
constexpr int kValueColumn = 84;

}  // namespace

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string DecimalSeparator() {
    // The qualification matters: an unqualified call here would find this very function and
    // recurse without end.
    return deln::DecimalSeparator();
}

void Name(QWidget* w, const char* name, const QString& accessible) {
    w->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty()) {
        w->setAccessibleName(accessible);
    }
}

void ValueColour(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kValueColour);
    w->setPalette(p);
}

QGroupBox* Group(QWidget* parent, const char* name, QRect place, const QString& caption) {
    auto* g = new QGroupBox(caption, parent);
    // Set explicitly: left empty, a group inside another would be announced by the outer caption.
    Name(g, name, caption);
    g->setGeometry(place);
    QFont bold = g->font();
    bold.setBold(true);
    g->setFont(bold);
    // Opaque like the form's group boxes: what lies under one stays covered.
    g->setAutoFillBackground(true);
    // A frame whose top line runs through the caption, so the controls placed just under the
    // caption clear the frame.
    static QStyle* const frameStyle = QStyleFactory::create(QStringLiteral("Windows"));
    // One style object serves all the group boxes. setStyle does not take ownership, so the object
    // must stay alive as long as any box uses it. Where the style cannot be created, the box keeps
    // the application's style.
    if (frameStyle != nullptr) {
        g->setStyle(frameStyle);
    }
    return g;
}

void SetCaption(QGroupBox* group, const QString& caption) {
    group->setTitle(caption);
    group->setAccessibleName(caption);
}

QLabel* Label(QWidget* parent, const char* name, QPoint place, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    Name(l, name);
    l->move(place);
    // The size is taken once, from the present text and font; a longer caption set later needs
    // another adjustSize.
    l->adjustSize();
    return l;
}

QLabel* Label(QWidget* parent, const char* name, QRect place, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    Name(l, name, caption);
    l->setGeometry(place);
    return l;
}

QLineEdit* Edit(QWidget* parent, const char* name, QRect place, const QString& text, EditKind kind,
                const QString& accessible) {
    auto* e = new QLineEdit(text, parent);
    Name(e, name, accessible);
    e->setGeometry(place);
    e->setReadOnly(kind == EditKind::ReadOnlyValue);
    // Value and ReadOnlyValue look the same, but a Value field still accepts typing.
    if (kind != EditKind::Typing) {
        ValueColour(e);
    }
    // A text longer than the field then shows its beginning instead of its end.
    e->setCursorPosition(0);
    return e;
}

void StatusFont(QLineEdit* e) {
    QFont f = e->font();
    f.setPixelSize(kStatusFontPixels);
    e->setFont(f);
}

void Regular(QWidget* w) {
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
}

StringGrid* Grid(QGroupBox* parent, const char* name, int rows, bool typedIn,
                 const QString& accessible) {
    auto* grid = new StringGrid(rows, 5, typedIn, parent);
    Name(grid, name, accessible);
    // With 8 pixels on either side the 204-pixel grid fits a group box 220 wide. MeterPanel::Place
    // counts on the same margins when it widens the two.
    grid->setGeometry(8, 16, kGridWidth, kGridHeight);
    grid->setNameValueWidths(kNameColumn, kValueColumn);
    if (!typedIn) {
        ValueColour(grid);
    }
    return grid;
}

QProgressBar* Progress(QWidget* parent, const char* name, QRect place, const QString& accessible) {
    auto* bar = new QProgressBar(parent);
    Name(bar, name, accessible);
    bar->setGeometry(place);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

ComLed* Lamp(QWidget* parent, const char* name, QRect place, QColor lit,
             const QString& accessible) {
    auto* lamp = new ComLed(lit, parent);
    Name(lamp, name, accessible);
    lamp->setGeometry(place);
    return lamp;
}

}  // namespace deln::form
