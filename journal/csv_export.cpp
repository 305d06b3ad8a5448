/*
 * Writes the filtered journal as semicolon-separated UTF-8 text, one CRLF-ended line per entry
 * after a heading. ExportJournalCsv opens the file and hands it to WriteJournalCsv, which walks
 * the entries once and puts each write's outcome on the line of its intent. An optional translator
 * is applied to captions and content, and any failure to write becomes a TextError naming the
 * file.
 */
#include "journal/csv_export.h"

#include <QSaveFile>
#include <QStringList>
#include <array>
#include <map>

#include "journal/captions.h"
#include "link/text.h"

namespace deln {

namespace {

constexpr QChar kSeparator = QLatin1Char(';');

// The order must match the list of fields in JournalCsvLine, which is not tied to this array in
// any other way.
constexpr std::array<const char*, 11> kColumns = {
    DELN_TR_NOOP("deln", "Номер записи"),  DELN_TR_NOOP("deln", "Вид"),
    DELN_TR_NOOP("deln", "Время"),         DELN_TR_NOOP("deln", "Пользователь"),
    DELN_TR_NOOP("deln", "Компьютер"),     DELN_TR_NOOP("deln", "Порт"),
    DELN_TR_NOOP("deln", "Номер прибора"), DELN_TR_NOOP("deln", "Заводской номер"),
    DELN_TR_NOOP("deln", "Версия"),        DELN_TR_NOOP("deln", "Содержание"),
    DELN_TR_NOOP("deln", "Исход")};

// A field is quoted only when it holds the separator, a quote or a line break, and inner quotes
// are doubled: a"b becomes "a""b".
QString Field(const QString& text) {
    if (!text.contains(kSeparator) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// An empty translator leaves the text as it is.
QString Translated(const JournalTranslator& translate, const QString& text) {
    return translate ? translate(text) : text;
}

QString Joined(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) {
        out << Field(f);
    }
    return out.join(kSeparator);
}

[[noreturn]] void ThrowNotWritten(const QString& fileName, const QString& reason) {
    throw TextError(MarkedText{DELN_TR_NOOP("deln", "Журнал не выгружен в %1: %2"),
                               {fileName.toStdString(), reason.toStdString()}});
}

}  // namespace

QString JournalCsvHeading(const JournalTranslator& translate) {
    QStringList fields;
    for (const char* column : kColumns) {
        fields << Translated(translate, QString::fromUtf8(column));
    }
    return Joined(fields);
}

QString JournalCsvLine(const StoredEntry& stored, const QString& outcome,
                       const JournalTranslator& translate) {
    const Entry& e = stored.entry;
    const std::string_view kind = KindCaption(e.kind);
    QStringList pairs;
    // All content goes into one column as "key: value" pairs joined by " | ".
    for (const auto& [key, value] : e.content) {
        pairs << Translated(translate, key) + QStringLiteral(": ") + Translated(translate, value);
    }
    return Joined({QString::number(stored.seq),
                   Translated(translate, QString::fromUtf8(kind.data(), kind.size())), e.time,
                   e.user, e.host, e.port, e.meterNumber.value_or(QString()),
                   e.serialNumber.value_or(QString()), e.version.value_or(QString()),
                   pairs.join(QStringLiteral(" | ")), Translated(translate, outcome)});
}

qint64 WriteJournalCsv(const Journal& journal, const EntryFilter& filter, QIODevice& out,
                       const QString& fileName, const JournalTranslator& translate) {
    const auto write = [&](const QString& line) {
        const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
        // A short write counts as a failure too; the exception ends the walk over the journal.
        if (out.write(bytes) != bytes.size()) {
            ThrowNotWritten(fileName, out.errorString());
        }
    };
    write(JournalCsvHeading(translate));
    // Newest first, an outcome comes before its intent: the outcomes met on the way are kept
    // until their intent is reached, and only while it may still come, so memory stays small.
    std::map<qint64, QString> outcomes;  // intent's seq -> outcome
    qint64 count = 0;
    journal.ForEach(filter, [&](const StoredEntry& stored) {
        const Entry& e = stored.entry;
        QString outcome;
        if (e.kind == EntryKind::WriteOutcome) {
            bool numbered = false;
            const qint64 intent =
                e.Value(QLatin1String(kKeyIntent)).value_or(QString()).toLongLong(&numbered);
            // An intent has a lower number than its outcome. A reference that is no number or
            // points forward would never be reached in this walk, so it is not kept.
            if (numbered && intent < stored.seq) {
                outcomes[intent] = e.Value(QLatin1String(kKeyOutcome)).value_or(QString());
            }
        } else if (HasOutcome(e.kind)) {
            const auto found = outcomes.find(stored.seq);
            // Not met: the filter left the outcome out, so the journal is asked.
            outcome = found != outcomes.end() ? found->second : journal.OutcomeOf(stored.seq);
        }
        // Numbers only fall from here on, so outcomes for this entry or later ones are no longer
        // needed. Outcome 12 of intent 10 is kept through entry 11, used at 10 and then dropped;
        // erasing before the lookup would lose it.
        outcomes.erase(outcomes.lower_bound(stored.seq), outcomes.end());
        write(JournalCsvLine(stored, outcome, translate));
        ++count;
    });
    return count;
}

qint64 ExportJournalCsv(const Journal& journal, const EntryFilter& filter, const QString& path,
                        const JournalTranslator& translate) {
    // QSaveFile writes to a temporary file, so an exception before the commit leaves an existing
    // file at this path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ThrowNotWritten(path, file.errorString());
    }
    const qint64 count = WriteJournalCsv(journal, filter, file, path, translate);
    // Only the commit puts the new file in place, and it also fails if an earlier write did.
    if (!file.commit()) {
        ThrowNotWritten(path, file.errorString());
    }
    return count;
}

}  // namespace deln
