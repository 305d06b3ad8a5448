/*
 * Looks texts up in the installed translators at the moment they are shown. The plain overloads
 * all end in the QString one; the MarkedText overload translates its pattern through them and then
 * fills in the arguments, calling itself for an argument that has parts of its own.
 */
#include "service/text/texts.h"

#include <QCoreApplication>

namespace deln {

QString Tr(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    const QByteArray source = text.toUtf8();
    return QCoreApplication::translate(kTextContext, source.constData());
}

QString Tr(std::string_view text) {
    return Tr(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QString Tr(const char* text) {
    return Tr(std::string_view(text));
}

QString Tr(const MarkedText& text) {
    const QString pattern = Tr(text.pattern);
    // In one pass: QString::arg() would also replace a placeholder that an argument brings in.
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // One digit only: "%12" is argument 1 followed by "2". A "%" at the end, or a number
        // beyond the arguments, is copied as it stands.
        const int n = i + 1 < pattern.size() ? pattern.at(i + 1).digitValue() : -1;
        if (c == QLatin1Char('%') && n >= 1 && static_cast<std::size_t>(n) <= text.args.size()) {
            const TextArg& arg = text.args[static_cast<std::size_t>(n - 1)];
            if (!arg.marked) {
                out += QString::fromStdString(arg.value);
            } else {
                out += arg.parts.empty() ? Tr(arg.value) : Tr(MarkedText{arg.value, arg.parts});
            }
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString TrError(const std::exception& error) {
    // A TextError with an empty text falls through to what().
    if (const auto* e = dynamic_cast<const TextError*>(&error);
        e != nullptr && !e->text().empty()) {
        return Tr(e->text());
    }
    return Tr(error.what());
}

}  // namespace deln
