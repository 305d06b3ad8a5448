/*
 * Supplies a fixed Entry, access to a file's raw bytes and a second SQLite connection, so that a
 * test can hold what the journal reports against what lies in the file. RawFile keeps just a
 * connection name, and its methods look the connection up by that name. Columns feeds EntryHash,
 * which lets a test work out an entry's hash from the stored row.
 */
#pragma once

// Test helpers: sample entries, a journal in a fresh folder, and a connection of the test's own
// for reading and tampering with the file behind the journal's back.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVariant>
#include <atomic>
#include <ostream>

#include "journal/hash.h"
#include "journal/journal.h"
#include "link/text.h"

namespace deln {

// Shows the flag beside the value, so a failure message tells a marked argument from a plain one
// with the same text.
inline void PrintTo(const TextArg& arg, std::ostream* os) {
    *os << (arg.marked ? "marked \"" : "plain \"") << arg.value << '"';
}

// Host, port, version and the meter's numbers are left out, so a difference in one of them does
// not show in this text.
inline void PrintTo(const Entry& e, std::ostream* os) {
    *os << KindName(e.kind).toStdString() << " " << e.time.toStdString() << " user "
        << e.user.toStdString() << " content " << EncodeContent(e.content).toStdString();
}

}  // namespace deln

namespace deln::test {

inline Entry SampleEntry(EntryKind kind, Content content = {{"registers", "1-60"}}) {
    Entry e;
    e.kind = kind;
    // The offset is given explicitly, so the text is 2026-12-17T18:02:03.123+03:00 whatever the
    // time zone of the machine; tests compare with it literally.
    e.time = JournalTime(QDateTime(QDate(2026, 12, 17), QTime(18, 2, 3, 123), QTimeZone(3 * 3600)));
    e.user = QStringLiteral("engineer");
    e.host = QStringLiteral("stand-1");
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.meterNumber = QStringLiteral("1");
    e.serialNumber = QStringLiteral("1234");
    e.version = QStringLiteral("2.5");
    e.content = std::move(content);
    return e;
}

// A file that can't be opened gives an empty array, the same as an empty file.
inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves just this function; the calling test goes on.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A plain connection to the file, as any other program would have.
class RawFile {
  public:
    // Qt registers connections by name for the whole process, and adding a name already in use
    // drops the earlier connection. The counter keeps the names apart: raw-1, raw-2.
    explicit RawFile(const QString& path) : name_(QStringLiteral("raw-%1").arg(++Counter())) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~RawFile() {
        {
            // The handle must be gone before removeDatabase, which expects no live handle to the
            // connection; hence the inner block. The false keeps the lookup from reopening it.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // A copy would share the name, and the first destructor would close the connection for both.
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }

    void Exec(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery query(Db());
        query.prepare(sql);
        for (const QVariant& bind : binds) {
            query.addBindValue(bind);
        }
        EXPECT_TRUE(query.exec()) << sql.toStdString() << ": "
                                  << query.lastError().text().toStdString();
    }

    // The first column of the first row.
    QVariant Value(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery query(Db());
        query.prepare(sql);
        for (const QVariant& bind : binds) {
            query.addBindValue(bind);
        }
        EXPECT_TRUE(query.exec()) << sql.toStdString() << ": "
                                  << query.lastError().text().toStdString();
        // No row gives an invalid QVariant, which toInt() turns into 0 and toString() into an
        // empty string.
        return query.next() ? query.value(0) : QVariant();
    }

    EntryColumns Columns(qint64 seq) const {
        QSqlQuery query(Db());
        query.prepare(
            QStringLiteral("SELECT seq, kind, time, user, host, port, meter_number, "
                           "serial_number, version, content FROM entries WHERE seq = ?"));
        query.addBindValue(seq);
        EXPECT_TRUE(query.exec() && query.next()) << "no entry " << seq;
        // Keeps NULL apart from empty text: NULL becomes nullopt, '' a set but empty string.
        const auto nullable = [&query](int i) {
            return query.value(i).isNull() ? std::nullopt
                                           : std::optional<QString>(query.value(i).toString());
        };
        return {query.value(0).toString(),
                query.value(1).toString(),
                query.value(2).toString(),
                query.value(3).toString(),
                query.value(4).toString(),
                query.value(5).toString(),
                nullable(6),
                nullable(7),
                nullable(8),
                query.value(9).toString()};
    }

    // Makes the entry's hash fit its (changed) content again, as a forger would.
    void Rehash(qint64 seq) const {
        const QString prev =
            Value(QStringLiteral("SELECT prev_hash FROM entries WHERE seq = ?"), {seq}).toString();
        // prev_hash stays as it was and the next entry is not touched, so that one still holds the
        // old hash as its prev_hash.
        Exec(QStringLiteral("UPDATE entries SET hash = ? WHERE seq = ?"),
             {EntryHash(prev, Columns(seq)), seq});
    }

  private:
    static std::atomic<int>& Counter() {
        // A static inside an inline function is one object for all files that include this header.
        static std::atomic<int> counter{0};
        return counter;
    }
    QString name_;
};

}  // namespace deln::test
