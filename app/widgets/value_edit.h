#pragma once

// Values written into edits by the program. QLineEdit::setText leaves the cursor at the end,
// which scrolls a long number to its tail; an engineer must read it from its first digit.

#include <QString>

class QLineEdit;

namespace deln {

// Sets the text, shows it from its first character, and puts the full text into the tooltip
// when the field is too narrow for it (no tooltip when it fits).
void ShowValue(QLineEdit* edit, const QString& text);

// Whether `text` fits the text area of `edit` in the edit's font.
bool FitsIn(const QLineEdit* edit, const QString& text);

}  // namespace deln
