/*
 * Turns one stored journal entry into rows of translated names and values. EntryDetails puts the
 * fixed columns first, then the content pairs, and for kinds with an outcome ends with the values
 * before, sent and after and the outcome itself. ShownOutcome translates outcomes composed from a
 * pattern by splitting off the inserted parts and putting them into the translated pattern.
 */
#include "app/dialogs/journal_details.h"

#include "app/dialogs/journal_entries_model.h"
#include "journal/captions.h"
#include "service/text/texts.h"

namespace deln {

namespace {

// "отказ проверки: <message>" is stored composed: its pattern and message are translated apart.
QString ShownOutcome(const QString& outcome) {
    // An empty message leaves the bare prefix, which both recognises the pattern and gives the
    // length to cut off. An outcome that is the prefix alone has no message and is not split here.
    const QString refused = OutcomeCheckRefused(QString());
    if (outcome.startsWith(refused) && outcome.size() > refused.size()) {
        return Tr(OutcomeCheckRefused(QStringLiteral("%1"))).arg(Tr(outcome.mid(refused.size())));
    }
    // "прибор сообщил A, отправлено B": the pattern translated, the values as they stand.
    const QString said = OutcomeDiffers(QString(), QString());
    // Built with empty values, the pattern splits at its comma into the text before A and the text
    // between A and B.
    const qsizetype cut = said.indexOf(QLatin1Char(','));
    const QString head = said.left(cut);
    const QString middle = said.mid(cut);
    if (outcome.startsWith(head) && outcome.contains(middle)) {
        // The last match is taken, so a first value that contains the middle text stays whole. For
        // A = 5 and B = 7 the head is 15 characters and the middle starts at 16, so the first
        // value is the one character "5" and the rest after the middle is "7".
        const qsizetype at = outcome.lastIndexOf(middle);
        return Tr(OutcomeDiffers(QStringLiteral("%1"), QStringLiteral("%2")))
            .arg(outcome.mid(head.size(), at - head.size()), outcome.mid(at + middle.size()));
    }
    return Tr(outcome);
}

}  // namespace

std::vector<DetailRow> EntryDetails(const StoredEntry& stored, const QString& outcome,
                                    const std::optional<QString>& valueAfter) {
    const Entry& e = stored.entry;
    // Absent optional values become empty texts, so these nine rows appear for every entry.
    std::vector<DetailRow> rows = {
        {Tr(DELN_TR_NOOP("deln", "Номер записи")), QString::number(stored.seq)},
        {Tr(DELN_TR_NOOP("deln", "Вид")), ShownKind(e.kind)},
        {Tr(DELN_TR_NOOP("deln", "Время")), ShownTime(e.time)},
        {Tr(DELN_TR_NOOP("deln", "Пользователь")), e.user},
        {Tr(DELN_TR_NOOP("deln", "Компьютер")), e.host},
        {Tr(DELN_TR_NOOP("deln", "Порт")), e.port},
        {Tr(DELN_TR_NOOP("deln", "Прибор")), e.meterNumber.value_or(QString())},
        {Tr(DELN_TR_NOOP("deln", "Заводской номер")), e.serialNumber.value_or(QString())},
        {Tr(DELN_TR_NOOP("deln", "Версия")), e.version.value_or(QString())},
    };
    // A write's values before and after come once, under those names, at the end.
    const auto beforeOrAfter = [&e](const QString& key) {
        // Kinds without an outcome have no closing rows, so for them these keys stay among the
        // content pairs.
        return HasOutcome(e.kind) &&
               (key == QLatin1String(kKeyValueBefore) || key == QLatin1String(kKeyValueSent) ||
                key == QLatin1String(kKeyMeterTime) || key == QLatin1String(kKeyPcTime));
    };
    for (const auto& [key, value] : e.content) {
        if (!beforeOrAfter(key)) {
            rows.push_back({ShownKey(key), ShownValue(value)});
        }
    }
    if (!HasOutcome(e.kind)) {
        return rows;
    }
    // A clock step keeps its values under other keys: the meter's time counts as the value before,
    // the computer's time as the value sent.
    const bool clock = e.kind == EntryKind::Clock;
    const QString before =
        e.Value(QLatin1String(clock ? kKeyMeterTime : kKeyValueBefore)).value_or(QString());
    const QString sent =
        e.Value(QLatin1String(clock ? kKeyPcTime : kKeyValueSent)).value_or(QString());
    // A value missing from the entry still gets its row, with an empty text.
    rows.push_back({Tr(DELN_TR_NOOP("deln", "Значение до")), ShownValue(before)});
    rows.push_back({Tr(DELN_TR_NOOP("deln", "Отправлено")), ShownValue(sent)});
    // What the meter said it holds: nothing for a step it refused, lost or left unanswered.
    rows.push_back(
        {Tr(DELN_TR_NOOP("deln", "Значение после")), ShownValue(valueAfter.value_or(QString()))});
    rows.push_back({Tr(DELN_TR_NOOP("deln", "Исход")), ShownOutcome(outcome)});
    return rows;
}

}  // namespace deln
