#pragma once

// Where the journal is kept: a local SQLite file, or a PostgreSQL server shared by a laboratory's
// stands (with the local file as the queue of what the server has not taken yet). The program's
// --journal and --verify-journal, the settings file and any other command line choose it here.

#include <QString>
#include <optional>

class QSettings;

namespace deln {

// postgresql://user@host:port/database; any part but the scheme may be left out, and libpq then
// takes PGUSER, PGHOST, PGPORT, PGDATABASE or its defaults. Never a password: libpq reads it from
// ~/.pgpass or PGPASSWORD itself.
struct ServerAddress {
    QString user;
    QString host;
    std::optional<int> port;
    QString database;
    // How the server's certificate is checked (libpq's sslmode), and the laboratory's CA file
    // for verify-ca and verify-full: settings of the PC beside the location, never in it.
    QString sslMode = QStringLiteral("prefer");
    QString sslRootCert;

    // The address as the engineer wrote it, to name the journal in messages.
    QString Text() const;
    // libpq's options for a connection: the time-outs that give a silent server up within
    // about 10 s, and the TLS check.
    QString ConnectOptions(int connectTimeoutS) const;
    bool operator==(const ServerAddress&) const = default;
};

struct JournalLocation {
    // The SQLite journal: the journal itself, or with a server the queue of entries not yet
    // delivered to it.
    QString file;
    std::optional<ServerAddress> server;

    // The server's address, else the file: how messages name the journal.
    QString Name() const;
    bool operator==(const JournalLocation&) const = default;
};

// Whether `text` is meant as a server address rather than a file.
bool IsServerAddress(const QString& text);

// A file path, or a postgresql:// address with `localFile` as its queue. Throws TextError for an
// address that is not understood or holds a password; the message never repeats the address
// then, so a password in it is not shown.
JournalLocation ParseJournalLocation(const QString& text, const QString& localFile = QString());

// The settings file's key for the journal's location.
inline constexpr const char* kJournalSettingsKey = "journal/location";
inline constexpr const char* kJournalSslModeKey = "journal/sslmode";
inline constexpr const char* kJournalSslRootCertKey = "journal/sslrootcert";

// The journal this run uses: `given` on the command line, else the settings' location (when
// `settings` is not null), else the default file. With a server the default file is the queue.
JournalLocation ChooseJournal(const std::optional<QString>& given, const QSettings* settings);

}  // namespace deln
