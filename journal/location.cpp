/*
 * Turns the text that names a journal into a JournalLocation, and a server address back into text
 * and libpq options. ChooseJournal takes the text from the command line or the settings and hands
 * it to ParseJournalLocation, which tells a file from a server address and refuses passwords. For
 * a server it then adds the TLS settings, which come from the settings even when the address was
 * typed on the command line. ConnectOptions later puts them into the connection string, so values
 * are checked before they get there.
 */
#include "journal/location.h"

#include <QSettings>
#include <QStringList>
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
    // An IPv6 host is held without brackets, so they are put back here; otherwise the port of
    // [::1]:5432 would run into the address.
    text += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port) {
        text += QLatin1Char(':') + QString::number(*port);
    }
    if (!database.isEmpty()) {
        text += QLatin1Char('/') + database;
    }
    return text;
}

// On an idle connection the first probe goes out after 4 s and three probes follow 2 s apart: 4 +
// 3 * 2 = 10 s. tcp_user_timeout and statement_timeout are in milliseconds and give the same 10 s,
// while connect_timeout is in seconds.
QString ServerAddress::ConnectOptions(int connectTimeoutS) const {
    // Keepalives and tcp_user_timeout notice a server whose host stops answering mid-connection
    // (a cable, a VPN) in about 10 s instead of the kernel's quarter of an hour;
    // statement_timeout bounds a server that answers but does not finish.
    QString options = QStringLiteral(
                          "connect_timeout=%1;keepalives=1;keepalives_idle=4;"
                          "keepalives_interval=2;keepalives_count=3;tcp_user_timeout=10000;"
                          "options='-c statement_timeout=10000';sslmode=%2;"
                          "application_name=deln-setup")
                          .arg(connectTimeoutS)
                          .arg(sslMode);
    // The quotes let the path hold spaces. They hold because TakeTlsSettings refuses a path with a
    // quote or a backslash. With no path, libpq uses its default.
    if (!sslRootCert.isEmpty()) {
        options += QStringLiteral(";sslrootcert='%1'").arg(sslRootCert);
    }
    return options;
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
        // A file path is taken as it stands, and `localFile` plays no part.
        return {text, std::nullopt};
    }
    const QUrl url(text, QUrl::StrictMode);
    // Looked at before anything else can fail, and never echoed: "user:password@" in the
    // authority, or a password among the parameters.
    const int start = int(text.indexOf(QLatin1String("//"))) + 2;
    // Works on the raw text because QUrl gives no password for an address it finds invalid. In
    // eng:word@db:5432 the part before the last "@" is eng:word, whose colon means a password; in
    // eng@db:5432 the only colon comes after the "@" and is the port's.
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
    // ServerAddress has no field for parameters or a fragment, so they are refused rather than
    // silently dropped.
    if (!url.isValid() || url.hasQuery() || url.hasFragment()) {
        ThrowNotUnderstood();
    }
    ServerAddress server;
    server.user = url.userName(QUrl::FullyDecoded);
    server.host = url.host(QUrl::FullyDecoded);
    // port() is -1 when the address names none; the field then stays unset and the choice is left
    // to libpq.
    if (url.port() > 0) {
        server.port = url.port();
    }
    // The path starts with a slash: "/meters" becomes "meters", and no path gives an empty name.
    // It is already decoded, so the check below refuses a%2Fb as well as a/b.
    server.database = url.path(QUrl::FullyDecoded).mid(1);
    if (server.database.contains(QLatin1Char('/'))) {
        ThrowNotUnderstood();
    }
    return {localFile.isEmpty() ? DefaultJournalPath() : localFile, server};
}

namespace {

// The PC's TLS settings for a server: sslmode (checked) and the CA file.
void TakeTlsSettings(ServerAddress& server, const QSettings& settings) {
    static const QStringList kModes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                       QStringLiteral("prefer"),    QStringLiteral("require"),
                                       QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    // An unset or blank setting leaves the default mode of ServerAddress. The comparison is
    // case-sensitive, so "Require" is refused.
    const QString mode = settings.value(QLatin1String(kJournalSslModeKey)).toString().trimmed();
    if (!mode.isEmpty()) {
        if (!kModes.contains(mode)) {
            throw TextError(
                MarkedText{DELN_TR_NOOP("deln",
                                        "Проверка сервера журнала не понята: sslmode=%1 (нужно "
                                        "disable, allow, prefer, require, verify-ca или "
                                        "verify-full)"),
                           {mode.toStdString()}});
        }
        server.sslMode = mode;
    }
    server.sslRootCert = settings.value(QLatin1String(kJournalSslRootCertKey)).toString();
    // The value goes into a libpq option between quotes: a file name with one is refused.
    if (server.sslRootCert.contains(QLatin1Char('\'')) ||
        server.sslRootCert.contains(QLatin1Char('\\'))) {
        throw TextError(
            MarkedText{DELN_TR_NOOP("deln", "Файл сертификатов сервера журнала не подходит: %1"),
                       {server.sslRootCert.toStdString()}});
    }
}

}  // namespace

JournalLocation ChooseJournal(const std::optional<QString>& given, const QSettings* settings) {
    JournalLocation location{DefaultJournalPath(), std::nullopt};
    // An empty argument counts as not given and falls through to the settings.
    if (given && !given->isEmpty()) {
        location = ParseJournalLocation(*given);
    } else if (settings != nullptr) {
        const QString stored = settings->value(QLatin1String(kJournalSettingsKey)).toString();
        if (!stored.isEmpty()) {
            location = ParseJournalLocation(stored);
        }
    }
    // Done only for a server, so a bad sslmode in the settings does not stop a run that uses a
    // local file.
    if (location.server && settings != nullptr) {
        TakeTlsSettings(*location.server, *settings);
    }
    return location;
}

}  // namespace deln
