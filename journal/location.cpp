#include "journal/location.h"

#include <QSettings>
#include <QUrl>

#include "journal/verify.h"
#include "link/text.h"

namespace deln {

namespace {

[[noreturn]] void ThrowNotUnderstood() {
    throw TextError(MarkedText{DELN_TR_NOOP("deln",
                                            "Адрес журнала не понят: нужен вид "
                                            "postgresql://пользователь@сервер:порт/база"),
                               {}});
}

}  // namespace

QString ServerAddress::Text() const {
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty()) {
        text += user + QLatin1Char('@');
    }
    text += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port) {
        text += QLatin1Char(':') + QString::number(*port);
    }
    if (!database.isEmpty()) {
        text += QLatin1Char('/') + database;
    }
    return text;
}

QString JournalLocation::Name() const {
    return server ? server->Text() : file;
}

bool IsServerAddress(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

JournalLocation ParseJournalLocation(const QString& text, const QString& localFile) {
    if (!IsServerAddress(text)) {
        return {text, std::nullopt};
    }
    const QUrl url(text, QUrl::StrictMode);
    // Looked at before anything else can fail, and never echoed: "user:password@" in the
    // authority, or a password among the parameters.
    const int start = int(text.indexOf(QLatin1String("//"))) + 2;
    const int slash = int(text.indexOf(QLatin1Char('/'), start));
    const QString authority = text.mid(start, slash < 0 ? -1 : slash - start);
    const int at = int(authority.lastIndexOf(QLatin1Char('@')));
    if ((at >= 0 && authority.left(at).contains(QLatin1Char(':'))) || !url.password().isEmpty() ||
        text.contains(QLatin1String("password="), Qt::CaseInsensitive)) {
        throw TextError(
            MarkedText{DELN_TR_NOOP("deln",
                                    "Адрес журнала не должен содержать пароль: сервер получит его "
                                    "из ~/.pgpass или PGPASSWORD. Адрес не принят"),
                       {}});
    }
    if (!url.isValid() || url.hasQuery() || url.hasFragment()) {
        ThrowNotUnderstood();
    }
    ServerAddress server;
    server.user = url.userName(QUrl::FullyDecoded);
    server.host = url.host(QUrl::FullyDecoded);
    if (url.port() > 0) {
        server.port = url.port();
    }
    server.database = url.path(QUrl::FullyDecoded).mid(1);
    if (server.database.contains(QLatin1Char('/'))) {
        ThrowNotUnderstood();
    }
    return {localFile.isEmpty() ? DefaultJournalPath() : localFile, server};
}

JournalLocation ChooseJournal(const std::optional<QString>& given, const QSettings* settings) {
    if (given && !given->isEmpty()) {
        return ParseJournalLocation(*given);
    }
    if (settings != nullptr) {
        const QString stored = settings->value(QLatin1String(kJournalSettingsKey)).toString();
        if (!stored.isEmpty()) {
            return ParseJournalLocation(stored);
        }
    }
    return {DefaultJournalPath(), std::nullopt};
}

}  // namespace deln
