/*
 * Translates source texts when they are shown, even those already composed with their values. Tr
 * tries three ways in turn: the whole text as a key, then the expressions built from kPatterns,
 * then a split at the first ": ". Captured parts and the value after a label go through Tr again,
 * so a text nested in another is translated as well. What none of the three recognises comes back
 * as given.
 */
#include "app/text/texts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <array>
#include <optional>
#include <vector>

#include "app/text/identity_caption.h"
#include "calib/report.h"
#include "link/bus_scan.h"
#include "link/errors.h"
#include "link/trace.h"

namespace deln {

namespace {

// The patterns plain code composes texts from.
constexpr std::array kPatterns = {
    kNotWholeText,          kNotNumberText,         kNotDeviceNumberText, kPayloadTooLongText,
    kTraceUnwritableText,   BusScan::kPollingText,  BusScan::kFoundText,  BusScan::kStoppedAtText,
    BusScan::kLineHeldText, BusScan::kFailedAtText, kDeviceIdentityText,  kReferenceIdentityText,
    kStandardText};

// `source` is the key for the translation lookup, `match` recognises a text composed from it.
struct Pattern {
    const char* source;
    QRegularExpression match;
};

// "Найдено приборов: %1" → ^Найдено приборов: (.*)$, the captures in the order of %1, %2, ...
const std::vector<Pattern>& Patterns() {
    // Built at the first call and then shared; the language guarantees a single initialisation
    // even when threads meet here.
    static const std::vector<Pattern> patterns = [] {
        std::vector<Pattern> out;
        static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
        for (const char* source : kPatterns) {
            const QString text = QString::fromUtf8(source);
            QString expression = QStringLiteral("^");
            qsizetype from = 0;
            for (auto it = placeholder.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                // Escaped, so that a dot or a bracket in the pattern matches only itself.
                expression += QRegularExpression::escape(text.mid(from, m.capturedStart() - from));
                // Groups are numbered by position, not by the digit in the placeholder, so a
                // source pattern has to use %1, %2 and so on once each and in rising order. A
                // translation may reorder them.
                expression += QStringLiteral("(.*?)");
                from = m.capturedEnd();
            }
            expression += QRegularExpression::escape(text.mid(from)) + QStringLiteral("$");
            // The option lets a captured part contain line breaks.
            out.push_back(
                {source,
                 QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption)});
        }
        return out;
    }();
    return patterns;
}

// The translation of a marked text, or nothing.
std::optional<QString> Exact(const QString& text) {
    const QByteArray source = text.toUtf8();
    const QString translated = QCoreApplication::translate(kTextContext, source.constData());
    // translate() hands back the source when it finds no entry, so a translation equal to its
    // source also counts as none.
    if (translated != text) {
        return translated;
    }
    return std::nullopt;
}

}  // namespace

QString Tr(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    if (std::optional<QString> exact = Exact(text)) {
        return *exact;
    }
    // The first match decides: a text that fits two patterns is taken by the one listed earlier in
    // kPatterns.
    for (const Pattern& p : Patterns()) {
        const QRegularExpressionMatch m = p.match.match(text);
        if (!m.hasMatch()) {
            continue;
        }
        const QString translated = QCoreApplication::translate(kTextContext, p.source);
        if (translated == QString::fromUtf8(p.source)) {
            return text;  // no translation: as composed
        }
        // In one pass: QString::arg() would also replace a placeholder that a part brings in.
        QString out;
        for (qsizetype i = 0; i < translated.size(); ++i) {
            const QChar c = translated.at(i);
            // -1 stands for no digit, also at the end of the text, so a lone "%" is copied. Should
            // the translation be "Found: %1" and the captured part "3", the "%" gives n = 1, "3"
            // is appended and the extra ++i skips the digit: "Found: 3". A number beyond the
            // captured groups stays as written.
            const int n = i + 1 < translated.size() ? translated.at(i + 1).digitValue() : -1;
            if (c == QLatin1Char('%') && n >= 1 && n <= m.lastCapturedIndex()) {
                out += Tr(m.captured(n));
                ++i;
            } else {
                out += c;
            }
        }
        return out;
    }
    // "Предлагаемый коэффициент скорости: 1,02": a marked label and its value.
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    // At 0 there would be no label in front of the separator, and -1 means no separator.
    if (colon > 0) {
        const QString head = text.left(colon);
        const QString tail = text.mid(colon + 2);
        // A label may be marked with its separator or without; the longer key is tried first, and
        // then the translation brings its own separator. In "A: B: 5" the tail "B: 5" is split
        // again by the inner Tr.
        if (std::optional<QString> label = Exact(head + QStringLiteral(": "))) {
            return *label + Tr(tail);
        }
        if (std::optional<QString> label = Exact(head)) {
            return *label + QStringLiteral(": ") + Tr(tail);
        }
    }
    return text;
}

QString Tr(std::string_view text) {
    return Tr(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QString Tr(const char* text) {
    // The string_view measures the text up to its terminator, so `text` must not be null.
    return Tr(std::string_view(text));
}

}  // namespace deln
