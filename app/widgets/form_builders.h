#pragma once

// Builders of the form's controls: each creates one label, edit, group box, grid, progress bar or
// lamp at its designed place, with its object name (for code and tests) and the name a screen
// reader says. The main window, its meter panels and the About window are built from them.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace deln {

class ComLed;
class StringGrid;

namespace form {

QString Q(const char* utf8);
QString Q(const std::string& utf8);

// The decimal separator of the user's locale, for every number shown or read.
std::string DecimalSeparator();

// The object name is for code and tests; a screen reader says the accessible name. Left empty,
// Qt takes a button's or label's text and a window's title, and follows them when they change.
void Name(QWidget* w, const char* name, const QString& accessible = {});

// The grey background of fields that show values.
void ValueColour(QWidget* w);

// A bold, opaque group box with a frame whose top line runs through the caption.
QGroupBox* Group(QWidget* parent, const char* name, QRect place, const QString& caption);
// A group's caption and what a screen reader says of it change together.
void SetCaption(QGroupBox* group, const QString& caption);

// A label as wide as its text.
QLabel* Label(QWidget* parent, const char* name, QPoint place, const QString& caption);
// A label of a fixed size, announced by its text.
QLabel* Label(QWidget* parent, const char* name, QRect place, const QString& caption);

enum class EditKind { Typing, Value, ReadOnlyValue };
QLineEdit* Edit(QWidget* parent, const char* name, QRect place, const QString& text, EditKind kind,
                const QString& accessible);

// The status lines are written large, to be read from a distance.
void StatusFont(QLineEdit* e);
// The regular weight inside a bold group box.
void Regular(QWidget* w);

// A two-column name/value grid of `rows` rows in its group box; `typedIn` grids take the
// engineer's typing, the others show values.
StringGrid* Grid(QGroupBox* parent, const char* name, int rows, bool typedIn,
                 const QString& accessible);

QProgressBar* Progress(QWidget* parent, const char* name, QRect place, const QString& accessible);
ComLed* Lamp(QWidget* parent, const char* name, QRect place, QColor lit, const QString& accessible);

}  // namespace form
}  // namespace deln
