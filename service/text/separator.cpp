/*
 * Takes the decimal point from Qt's default locale, as UTF-8.
 */
#include "service/text/separator.h"

#include <QLocale>

namespace deln {

std::string DecimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}

}  // namespace deln
