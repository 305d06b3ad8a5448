/*
 * Checks how a text naming a journal is read as a server address or a file path, and which text
 * counts when the command line and the settings file may both give one. The first tests feed
 * single texts to ParseJournalLocation; the later ones pass ChooseJournal an ini file in a
 * temporary folder. Those change one settings object step by step, so their expectations depend on
 * the order of the lines. Connection options are compared as text, with no server needed.
 */
#include "journal/location.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "journal/verify.h"
#include "link/text.h"

namespace deln {
namespace {

TEST(JournalLocation, FilesAndServerAddresses) {
    const struct {
        const char* text;
        const char* user;
        const char* host;
        int port;  // 0: none given
        const char* database;
    } servers[] = {
        {"postgresql://lab@db.example:5433/deln", "lab", "db.example", 5433, "deln"},
        {"postgres://lab@db/deln", "lab", "db", 0, "deln"},
        {"postgresql://db.example/deln", "", "db.example", 0, "deln"},
        {"postgresql:///deln", "", "", 0, "deln"},
        {"POSTGRESQL://stand-3@10.0.0.7:5432/lab", "stand-3", "10.0.0.7", 5432, "lab"},
    };
    for (const auto& c : servers) {
        SCOPED_TRACE(c.text);
        const JournalLocation location =
            ParseJournalLocation(QString::fromUtf8(c.text), QStringLiteral("/q/queue.sqlite"));
        ASSERT_TRUE(location.server);
        EXPECT_EQ(location.server->user, QString::fromUtf8(c.user));
        EXPECT_EQ(location.server->host, QString::fromUtf8(c.host));
        EXPECT_EQ(location.server->port, c.port ? std::optional<int>(c.port) : std::nullopt);
        EXPECT_EQ(location.server->database, QString::fromUtf8(c.database));
        EXPECT_EQ(location.file, QStringLiteral("/q/queue.sqlite"));
        // Its own text reads back as the same server.
        EXPECT_EQ(ParseJournalLocation(location.Name()).server, location.server);
    }
    // postgresql.db starts like the scheme but has no ://, so it must be taken as a file name.
    for (const char* file : {"/var/lib/deln/journal.sqlite", "journal.sqlite", "postgresql.db"}) {
        const JournalLocation location = ParseJournalLocation(QString::fromUtf8(file));
        EXPECT_FALSE(location.server) << file;
        EXPECT_EQ(location.file, QString::fromUtf8(file));
    }
    // The queue of a server is the default file unless one is given.
    EXPECT_EQ(ParseJournalLocation(QStringLiteral("postgresql://lab@db/deln")).file,
              DefaultJournalPath());
}

TEST(JournalLocation, AnAddressWithAPasswordIsRefusedWithoutRepeatingIt) {
    for (const char* text :
         {"postgresql://lab:S3cret-x@db/deln", "postgresql://lab:S3cret-x@db:5432/deln",
          "postgres://lab:S3cret-x@/deln", "postgresql://lab@db/deln?password=S3cret-x",
          "postgresql://lab%3AS3cret-x@db/deln?"}) {
        SCOPED_TRACE(text);
        try {
            ParseJournalLocation(QString::fromUtf8(text));
            ADD_FAILURE() << "taken";
        } catch (const TextError& e) {
            // Both sides are booleans: the message lacks the word пароль exactly when the address
            // holds %3A. The first address gives false and false, the last one true and true,
            // since there the colon is encoded and the message does not speak of a password.
            EXPECT_EQ(std::string(e.text().pattern).find("пароль") == std::string::npos,
                      std::string(text).find("%3A") != std::string::npos)
                << e.what();
            EXPECT_EQ(std::string(e.what()).find("S3cret"), std::string::npos) << e.what();
        }
    }
}

// Each text has one part too many or malformed: a second path step, a query option, a port that is
// not a number, a fragment. Such a part must be refused, not silently dropped.
TEST(JournalLocation, AnAddressNotUnderstoodIsRefused) {
    for (const char* text :
         {"postgresql://lab@db/deln/more", "postgresql://lab@db/deln?sslmode=disable",
          "postgresql://lab@db:port/deln", "postgresql://lab@db/deln#x"}) {
        EXPECT_THROW(ParseJournalLocation(QString::fromUtf8(text)), TextError) << text;
    }
}

TEST(JournalLocation, TheCommandLineWinsOverTheSettingsFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("deln-setup.ini")), QSettings::IniFormat);
    const QString server = QStringLiteral("postgresql://lab@db/deln");
    const QString file = QStringLiteral("/tmp/other.sqlite");

    // Neither source names a journal yet, so the default file is expected.
    EXPECT_EQ(ChooseJournal(std::nullopt, &settings).file, DefaultJournalPath());
    EXPECT_FALSE(ChooseJournal(std::nullopt, &settings).server);
    settings.setValue(QLatin1String(kJournalSettingsKey), server);
    EXPECT_EQ(ChooseJournal(std::nullopt, &settings).Name(), server);
    // A null settings pointer is allowed and counts as no stored location, though the ini file
    // holds the server by now.
    EXPECT_EQ(ChooseJournal(std::nullopt, nullptr).Name(), DefaultJournalPath());
    EXPECT_EQ(ChooseJournal(file, &settings).Name(), file);
    EXPECT_FALSE(ChooseJournal(file, &settings).server);
    settings.setValue(QLatin1String(kJournalSettingsKey), QStringLiteral("postgresql://a:b@db/x"));
    // A stored address is held to the same rule as a typed one: a:b carries a password.
    EXPECT_THROW(ChooseJournal(std::nullopt, &settings), TextError);
    // The refused value is still stored; a location on the command line keeps it from mattering.
    EXPECT_EQ(ChooseJournal(server, &settings).Name(), server);
}

// The server's certificate check is a setting of the PC beside the location: prefer unless set,
// verify-full with the laboratory's CA file where it is; a mode libpq does not know, or a CA
// file name that would break out of its quotes, is refused. The connection gives a silent server
// up within about 10 s.
TEST(JournalLocation, TlsSettingsAndTimeOutsOfTheServer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("deln-setup.ini")), QSettings::IniFormat);
    const QString server = QStringLiteral("postgresql://lab@db/deln");

    const ServerAddress plain = *ChooseJournal(server, &settings).server;
    EXPECT_EQ(plain.sslMode, QStringLiteral("prefer"));
    // The 5 passed in comes out as connect_timeout in seconds, while the two values of 10000 are
    // milliseconds, hence 10 s.
    const QString options = plain.ConnectOptions(5);
    for (const char* part : {"connect_timeout=5", "keepalives=1", "tcp_user_timeout=10000",
                             "options='-c statement_timeout=10000'", "sslmode=prefer"}) {
        EXPECT_TRUE(options.contains(QLatin1String(part)))
            << part << " in " << options.toStdString();
    }
    EXPECT_FALSE(options.contains(QLatin1String("sslrootcert")));

    settings.setValue(QLatin1String(kJournalSslModeKey), QStringLiteral("verify-full"));
    settings.setValue(QLatin1String(kJournalSslRootCertKey), QStringLiteral("/etc/lab/ca.pem"));
    const ServerAddress checked = *ChooseJournal(server, &settings).server;
    EXPECT_EQ(checked.sslMode, QStringLiteral("verify-full"));
    // One search text covers three neighbouring options, so their order and the quotes round the
    // path are checked too.
    EXPECT_TRUE(checked.ConnectOptions(5).contains(QLatin1String(
        "sslmode=verify-full;application_name=deln-setup;sslrootcert='/etc/lab/ca.pem'")));
    EXPECT_EQ(ChooseJournal(QStringLiteral("/tmp/j.sqlite"), &settings).server, std::nullopt);

    for (const char* mode : {"verify", "VERIFY-FULL", "prefer sslrootcert=x"}) {
        settings.setValue(QLatin1String(kJournalSslModeKey), QLatin1String(mode));
        EXPECT_THROW(ChooseJournal(server, &settings), TextError) << mode;
    }
    // The mode is valid again, so the refusal below can come from the CA file name alone.
    settings.setValue(QLatin1String(kJournalSslModeKey), QStringLiteral("require"));
    settings.setValue(QLatin1String(kJournalSslRootCertKey),
                      QStringLiteral("/tmp/a' sslmode='disable"));
    EXPECT_THROW(ChooseJournal(server, &settings), TextError);
}

}  // namespace
}  // namespace deln
