// An entry as a value: the kinds' stored names, the contents of fixed form, the outcome texts and
// the time, user and host an entry carries. Nothing here touches the file.

#include "journal/journal.h"

#include <QSysInfo>
#include <array>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#define NOMINMAX
#include <windows.h>
#endif

#include "link/text.h"

namespace deln {

namespace {

// These names are stored in the kind column and are part of the hashed text, so a changed name
// would no longer match rows already written. A new kind needs a line here and a larger array
// size.
constexpr std::array<std::pair<EntryKind, const char*>, 7> kKindNames{{
    {EntryKind::Read, "read"},
    {EntryKind::WriteIntent, "write-intent"},
    {EntryKind::WriteOutcome, "write-outcome"},
    {EntryKind::Clock, "clock"},
    {EntryKind::Calibration, "calibration"},
    {EntryKind::ConfigFile, "config-file"},
    {EntryKind::BusScan, "bus-scan"},
}};

}  // namespace

// A kind without a line in the table gives a null string, not an error.
QString KindName(EntryKind kind) {
    for (const auto& [k, name] : kKindNames) {
        if (k == kind) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

// The match is exact, case included; "Read" gives nullopt.
std::optional<EntryKind> KindNamed(const QString& name) {
    for (const auto& [k, text] : kKindNames) {
        if (name == QLatin1String(text)) {
            return k;
        }
    }
    return std::nullopt;
}

// Content is an ordered list of pairs, so with a repeated key the first one wins. A key with an
// empty value gives an empty string, a missing key nullopt.
std::optional<QString> Entry::Value(const QString& key) const {
    for (const auto& [k, v] : content) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

// The sign is written apart from the digits, so that negative offsets split correctly: -19800
// seconds become 330 minutes, then 5 and 30, giving "-05:30". An offset of zero gives "+00:00".
QString JournalTime(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

namespace {

QString AccountName() {
    // The operating system's account, not the environment: anyone can set $USER to another name.
#ifdef Q_OS_UNIX
    if (const passwd* entry = getpwuid(geteuid())) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
#elif defined(Q_OS_WIN)
    std::array<wchar_t, 257> name{};  // UNLEN + 1
    auto size = static_cast<DWORD>(name.size());
    if (GetUserNameW(name.data(), &size) != 0 && size > 0) {
        // On success the size counts the terminating null, which must not end up in the name.
        return QString::fromWCharArray(name.data(), static_cast<qsizetype>(size) - 1);
    }
#endif
    // Only where the system cannot say.
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(variable);
        if (!user.isEmpty()) {
            return user;
        }
    }
    return {};
}

}  // namespace

QString CurrentUser() {
    // Asked once: the account a process runs as does not change.
    static const QString user = AccountName();
    return user;
}

QString CurrentHost() {
    return QSysInfo::machineHostName();
}

// A value that was not read before the write is stored as a fixed text, while one that was read as
// empty stays empty. The source text is stored, not a translation, so the journal reads the same
// whatever the language of the program.
Content WriteIntentContent(const QString& reg, const std::optional<QString>& before,
                           const QString& sent) {
    return {{QLatin1String(kKeyRegister), reg},
            {QLatin1String(kKeyValueBefore),
             before ? *before : QString::fromUtf8(DELN_TR_NOOP("deln", "не считано"))},
            {QLatin1String(kKeyValueSent), sent}};
}

QString OutcomeAnswered() {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "ответ прибора"));
}

// The message is filled in here, so the stored text holds the finished sentence without its
// placeholder.
QString OutcomeCheckRefused(const QString& message) {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "отказ проверки: %1")).arg(message);
}

QString OutcomeLinkFailed() {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "Сбой связи"));
}

QString OutcomeNoAnswer() {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "нет ответа прибора"));
}

QString OutcomeUnknown() {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "исход неизвестен"));
}

// The intent's number is stored as plain decimal text; ParameterHistoryBuilder::Add parses it back
// to pair the outcome with its intent.
Content WriteOutcomeContent(qint64 intentSeq, const QString& outcome) {
    return {{QLatin1String(kKeyIntent), QString::number(intentSeq)},
            {QLatin1String(kKeyOutcome), outcome}};
}

}  // namespace deln
