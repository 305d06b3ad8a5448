// What a write's outcome entry says of the meter's answer: the value its echo carried.

#include "journal/captions.h"
#include "journal/journal.h"
#include "link/text.h"

namespace deln {

QString OutcomeDiffers(const QString& answered, const QString& sent) {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "прибор сообщил %1, отправлено %2"))
        .arg(answered, sent);
}

Content AnsweredOutcomeContent(qint64 intentSeq, const QString& outcome,
                               const QString& valueAfter) {
    Content content = WriteOutcomeContent(intentSeq, outcome);
    content.emplace_back(QLatin1String(kKeyValueAfter), valueAfter);
    return content;
}

std::optional<QString> ValueAfter(const Entry& intent, const Entry& outcome) {
    if (std::optional<QString> after = outcome.Value(QLatin1String(kKeyValueAfter))) {
        return after;
    }
    // Written before outcomes carried the echo's value: then the meter was taken to hold what
    // was sent whenever it answered.
    if (outcome.Value(QLatin1String(kKeyOutcome)) == OutcomeAnswered()) {
        return intent.Value(
            QLatin1String(intent.kind == EntryKind::Clock ? kKeyPcTime : kKeyValueSent));
    }
    return std::nullopt;
}

}  // namespace deln
