#pragma once

// The help a grid row's name carries as its tooltip, in the window's language: what the row
// holds, its unit and the range the write accepts, all from the row's one description.

#include <QString>

namespace deln {

// "Диаметр — внутренний диаметр трубопровода, мм, 1–65535".
QString ParameterHelp(int row);
// "Угл.газ (углекислый газ) — доля в составе газа, % по объёму, сумма всех долей не более 100".
QString CompositionHelp(int row);

}  // namespace deln
