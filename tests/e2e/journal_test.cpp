// The journal the window keeps against deln-sim: a read, a written speed coefficient with the
// value it replaced and the meter's echo as its outcome, and the read after it, with the frames
// on the line as they are without a journal; and the window killed while its write frame is held
// on the line: the journal still opens, its chain holds, and the intent's outcome is unknown.

#include <signal.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "journal/journal.h"
#include "journal/verify.h"
#include "link/clock.h"
#include "link/numtext.h"
#include "link/registers.h"
#include "meter_session.h"
#include "pseudo_terminal.h"
#include "tests/journal_entries.h"

using e2e::EndSession;
using e2e::Frame;
using e2e::kWaitMs;
using e2e::Registers;
using e2e::Session;

namespace {

const QString kSpeedRow = QStringLiteral("Коеф скорости");
const QString kAnswered = QStringLiteral("ответ прибора");
const QString kUnknown = QStringLiteral("исход неизвестен");

template <typename T>
QByteArray Raw(T value) {
    QByteArray out(sizeof value, '\0');
    std::memcpy(out.data(), &value, sizeof value);  // little-endian, as the meter
    return out;
}

using testing_support::AllEntries;
using testing_support::OfKind;

std::size_t CountOf(const QString& path, deln::EntryKind kind) {
    return OfKind(AllEntries(path), kind).size();
}

// The intent to write register `reg`; a default entry (seq 0) when there is none.
deln::StoredEntry IntentFor(const QString& path, int reg) {
    for (const deln::StoredEntry& e : OfKind(AllEntries(path), deln::EntryKind::WriteIntent)) {
        if (e.entry.Value(QStringLiteral("register")) == QString::number(reg)) {
            return e;
        }
    }
    return {};
}

// The clock write carries the PC's local time of some second between `from` and `to`.
bool ClockWriteWithin(const QByteArray& frame, std::time_t from, std::time_t to) {
    for (std::time_t t = from; t <= to; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        if (frame == Frame(1, deln::Command::Write, deln::reg::kClock,
                           e2e::ToQt(deln::ClockFromTm(local)))) {
            return true;
        }
    }
    return false;
}

QString Value(const deln::Entry& entry, const QString& key) {
    return entry.Value(key).value_or(QStringLiteral("<none>"));
}

QString Outcome(const QString& path, qint64 intent) {
    return deln::Journal::Open(path).OutcomeOf(intent);
}

QString ValueShown(const TForm1& f, int row) {
    return f.StringGrid3->cell(1, row);
}

// The window in a process of its own (e2e_journal_child), talking a line at a time.
class ChildWindow {
  public:
    ~ChildWindow() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kWaitMs);
        }
    }

    bool start(const QString& port, const QString& journal) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(DELN_JOURNAL_CHILD_PATH),
                       {QStringLiteral("--port"), port, QStringLiteral("--journal"), journal});
        return process_.waitForStarted(kWaitMs);
    }

    // The next line of the child's output is `line`.
    bool waitLine(const QByteArray& line) {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(kWaitMs)) {
                return false;
            }
        }
        return process_.readLine().trimmed() == line;
    }

    bool say(const QByteArray& line) {
        const QByteArray text = line + '\n';
        return process_.write(text) == text.size() && process_.waitForBytesWritten(kWaitMs);
    }

    // SIGKILL: nothing of the program runs after it.
    bool killHard() {
        if (::kill(static_cast<pid_t>(process_.processId()), SIGKILL) != 0) {
            return false;
        }
        return process_.waitForFinished(kWaitMs) && process_.exitStatus() == QProcess::CrashExit;
    }

  private:
    QProcess process_;
};

}  // namespace

class JournalTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Session> session_;
    QTemporaryDir dir_;
    QString path_;
    int n_ = 0;

  private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(dir_.isValid());
    }

    void init() { path_ = dir_.filePath(QStringLiteral("journal-%1.sqlite").arg(++n_)); }

    void cleanup() { EndSession(session_, false); }

    // F1, a new speed coefficient typed, Ctrl+F1, F1: the reads as the grid showed them, the
    // write of register 50 with the value it replaced, the value sent and the meter's echo, the
    // meter's identity on the entries; the write's frames on the line byte for byte.
    void readWriteRead() {
        session_ = std::make_unique<Session>();
        QString error;
        QVERIFY2(session_->start({}, 1, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;
        const deln::sim::RegisterBank& b = s.bank();
        f.SetJournal(path_);

        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        QTRY_COMPARE_WITH_TIMEOUT(CountOf(path_, deln::EntryKind::Read), std::size_t{1}, kWaitMs);
        const QString before = ValueShown(f, deln::param_row::kSpeedCoefficient);
        QCOMPARE(before, QString::fromStdString(deln::RealToText(b.speedCoefficient, ",")));
        const deln::Entry firstRead =
            OfKind(AllEntries(path_), deln::EntryKind::Read).front().entry;
        QCOMPARE(Value(firstRead, kSpeedRow), before);
        const std::optional<QString> serial = QString::number(b.serialNumber);
        const std::optional<QString> version =
            QStringLiteral("%1.%2").arg(b.versionMajor).arg(b.versionMinor);
        QCOMPARE(firstRead.serialNumber, serial);
        QCOMPARE(firstRead.version, version);
        QCOMPARE(firstRead.port, s.sim.devicePath());
        QCOMPARE(firstRead.meterNumber, std::optional<QString>(QStringLiteral("1")));

        const QString sent = QStringLiteral("2");
        QVERIFY(e2e::TypeValue(*f.StringGrid3, kSpeedRow, sent));
        const std::time_t from = std::time(nullptr);
        s.press(Qt::Key_F1, Qt::ControlModifier);
        const std::time_t to = std::time(nullptr);
        QVERIFY2(s.waitRequests(12 + 8), qPrintable(Registers(s.sim.requests())));
        QVERIFY(s.waitAnswered());

        const deln::StoredEntry speed = IntentFor(path_, deln::reg::kSpeedCoefficient);
        QVERIFY(speed.seq > 0);
        QCOMPARE(Value(speed.entry, QStringLiteral("value-before")), before);
        QCOMPARE(Value(speed.entry, QStringLiteral("value-sent")), sent);
        QCOMPARE(speed.entry.serialNumber, serial);
        QCOMPARE(speed.entry.version, version);
        QTRY_COMPARE_WITH_TIMEOUT(Outcome(path_, speed.seq), kAnswered, kWaitMs);
        const std::vector<deln::StoredEntry> clocks =
            OfKind(AllEntries(path_), deln::EntryKind::Clock);
        QCOMPARE(clocks.size(), std::size_t{1});
        QTRY_COMPARE_WITH_TIMEOUT(Outcome(path_, clocks.front().seq), kAnswered, kWaitMs);

        // The line carries what it carries without a journal.
        const QList<QByteArray> writes = s.sim.requests().mid(12);
        QCOMPARE(Registers(writes), QStringLiteral("9 17 53 50 21 20 25 24"));
        using deln::Command;
        QCOMPARE(writes[0], Frame(1, Command::Write, 9, Raw(b.pipeDiameter)));
        QCOMPARE(writes[1],
                 Frame(1, Command::Write, 17,
                       Raw(b.coefficients[0]) + Raw(b.coefficients[1]) + Raw(b.coefficients[2])));
        QCOMPARE(writes[2], Frame(1, Command::Write, 53, Raw(b.lowerSpeedLimit)));
        QCOMPARE(writes[3], Frame(1, Command::Write, 50, Raw(2.0f)));
        QCOMPARE(writes[4], Frame(1, Command::Write, 21, Raw(b.dayStart)));
        QCOMPARE(writes[5], Frame(1, Command::Write, 20, Raw(b.density)));
        QVERIFY2(ClockWriteWithin(writes[6], from, to), writes[6].toHex(' ').constData());
        QCOMPARE(writes[7], Frame(1, Command::Write, 24));

        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12 + 8 + 12));
        QVERIFY(s.waitAnswered());
        QTRY_COMPARE_WITH_TIMEOUT(CountOf(path_, deln::EntryKind::Read), std::size_t{2}, kWaitMs);
        const deln::Entry secondRead =
            OfKind(AllEntries(path_), deln::EntryKind::Read).back().entry;
        QCOMPARE(Value(secondRead, kSpeedRow), sent);
        QCOMPARE(ValueShown(f, deln::param_row::kSpeedCoefficient), sent);
        QCOMPARE(secondRead.serialNumber, serial);
        QCOMPARE(secondRead.version, version);

        const deln::JournalVerdict verdict = deln::VerifyJournal(path_);
        QVERIFY2(verdict.Holds(), verdict.Text().Compose().c_str());
        QCOMPARE(s.messages, QStringList{});
    }

    // The window killed while the first frame of its write waits on a held line: the intent
    // was committed before the frame, no outcome ever came, and the chain holds.
    void killedDuringHeldWrite() {
        e2e::SimProcess sim;
        QString error;
        QVERIFY2(sim.start({QStringLiteral("--device-number"), QStringLiteral("1")}, error),
                 qPrintable(error));
        ChildWindow child;
        QVERIFY(child.start(sim.devicePath(), path_));
        QVERIFY2(child.waitLine("read"), "the child did not record its read");

        {
            LineHold line(sim.devicePath());
            QVERIFY(line.hold(true));
            QVERIFY(child.say("write"));
            QVERIFY2(child.waitLine("writing"), "the child did not record a write intent");
            QVERIFY(child.killHard());

            deln::Journal::Open(path_);  // throws, failing the test, when it does not open
            const deln::JournalVerdict verdict = deln::VerifyJournal(path_);
            QVERIFY2(verdict.Holds(), verdict.Text().Compose().c_str());
            const std::vector<deln::StoredEntry> all = AllEntries(path_);
            QCOMPARE(OfKind(all, deln::EntryKind::Read).size(), std::size_t{1});
            const std::vector<deln::StoredEntry> intents =
                OfKind(all, deln::EntryKind::WriteIntent);
            QVERIFY(!intents.empty());
            // The first step of the pass, the pipe diameter: its frame never left.
            QCOMPARE(Value(intents.back().entry, QStringLiteral("register")),
                     QString::number(deln::reg::kDiameter));
            QCOMPARE(Outcome(path_, intents.back().seq), kUnknown);
            QCOMPARE(OfKind(all, deln::EntryKind::WriteOutcome).size(), std::size_t{0});
            QVERIFY(line.hold(false));
        }
        QVERIFY2(sim.stop(), "deln-sim did not end cleanly");
    }
};

QTEST_MAIN(JournalTest)
#include "journal_test.moc"
