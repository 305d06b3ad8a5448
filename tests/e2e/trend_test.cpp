// The trend's recording against deln-sim: half a minute of polling recorded, every poll's
// reply values in the file in order; and the window killed (SIGKILL) during a recording, after
// which the file still reads whole.

#include <QCheckBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <csignal>
#include <vector>

#include "app/trend/trend_feed.h"
#include "link/decode.h"
#include "link/registers.h"
#include "meter_session.h"
#include "service/session/meter_line.h"
#include "service/session/session.h"
#include "trend/recording.h"

using e2e::kWaitMs;
using e2e::Session;

// The first test runs the window in this process, so it can compare the file with the replies the
// window received; the second runs it in a child process that can be killed. Both write into dir_
// under different names, and the directory is removed with the object.
class TrendTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private Q_SLOTS:
    // Russian number formatting uses a decimal comma, so both files are read back in a process
    // whose default locale differs from the C one.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Each poll ends with the flows; the line it writes holds that poll's last point and flows.
    void halfAMinuteRecorded() {
        // With a dwell this short the stand moves on by itself during the run, so the recorded
        // values don't stay the same throughout.
        Session s;
        QString error;
        QVERIFY2(
            s.start({QStringLiteral("--stand"), QStringLiteral("--dwell"), QStringLiteral("5")}, 1,
                    error),
            qPrintable(error));
        TForm1& f = *s.form;
        s.press(Qt::Key_F1);
        // Replies still due from the key press are waited for before the listener below is
        // connected, so they don't count as a poll.
        QVERIFY(s.waitAnswered());
        // What each poll's replies said, as the window decoded them.
        std::vector<std::array<float, 5>> polls;
        // Filled over one poll: the last point goes in from index 0, the flow at index 4. The
        // flows reply completes the row and pushes a copy.
        std::array<float, 5> current{};
        QObject::connect(&f.MeterSession().Device(), &deln::MeterLine::replied,
                         [&](const deln::DecodeResult& r) {
                             if (r.reg == deln::reg::kLastPoint && r.lastPoint) {
                                 std::copy(r.lastPoint->begin(), r.lastPoint->end(),
                                           current.begin());
                             } else if (r.reg == deln::reg::kFlows) {
                                 // Read from the window's record rather than from r, so the window
                                 // must have handled this reply first; Qt calls directly connected
                                 // slots in the order they were connected.
                                 current[4] = f.DeviceRecord.FlowRate();
                                 polls.push_back(current);
                             }
                         });
        const QString path = dir_.filePath(QStringLiteral("polls.csv"));
        // Recording begins before polling, so the first poll has its line too; the counts compared
        // below must be equal.
        f.Trend().StartRecording(path);
        f.CheckBox1->setChecked(true);
        // qWait keeps the event loop running, which the polling needs; a plain sleep would stall
        // it.
        QTest::qWait(30'000);
        f.CheckBox1->setChecked(false);
        f.Trend().StopRecording();
        QVERIFY(s.waitAnswered());

        const deln::Recording read = deln::ReadRecording(path.toStdString());
        QVERIFY(read.notes.empty());
        // Keeps the comparison from passing on a handful of polls: 25 in 30 seconds allows 1.2
        // seconds for each.
        QVERIFY2(polls.size() >= 25, qPrintable(QString::number(polls.size())));
        QCOMPARE(read.samples.size(), polls.size());
        for (std::size_t i = 0; i < polls.size(); ++i) {
            const std::vector<float>& v = read.samples[i].values;
            for (std::size_t c = 0; c < 4; ++c) {
                // For floats QCOMPARE allows a relative difference of about one in 100000, so this
                // isn't a bit-for-bit check.
                QCOMPARE(v[c], polls[i][c]);
            }
            QCOMPARE(v[4], polls[i][4]);
            QCOMPARE(read.samples[i].serialNumber, std::string("4711"));
            if (i > 0) {
                // Strictly later: two lines with the same time fail.
                QVERIFY(read.samples[i].time > read.samples[i - 1].time);
            }
        }
        QVERIFY(s.stop());
    }

    // SIGKILL while recording: every line written is whole, and the file reads.
    void killedWhileRecording() {
        e2e::SimProcess sim;
        QString error;
        QVERIFY2(sim.start({}, error), qPrintable(error));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(DELN_JOURNAL_CHILD_PATH),
                    {QStringLiteral("--port"), sim.devicePath(), QStringLiteral("--journal"),
                     dir_.filePath(QStringLiteral("kill.sqlite"))});
        QVERIFY(child.waitForStarted(kWaitMs));
        // Loops because output can arrive in pieces without a full line. A timeout or the child's
        // end gives an empty array, which fails the comparison at the caller instead of hanging.
        const auto line = [&child] {
            while (!child.canReadLine()) {
                if (!child.waitForReadyRead(kWaitMs)) {
                    return QByteArray();
                }
            }
            return child.readLine().trimmed();
        };
        // The command is sent after the child's first line, and the delay before the kill counts
        // from its answer to the command.
        QCOMPARE(line(), QByteArray("read"));
        const QString path = dir_.filePath(QStringLiteral("killed.csv"));
        child.write("record " + path.toUtf8() + '\n');
        QCOMPARE(line(), QByteArray("recorded"));
        QTest::qWait(1500);  // more polls, the kill lands anywhere in their rhythm
        QCOMPARE(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(kWaitMs));
        // CrashExit confirms that the signal ended the child; a normal exit could have closed the
        // file in an orderly way.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const deln::Recording read = deln::ReadRecording(path.toStdString());
        // Without a minimum, a file with no samples would pass the loop below.
        QVERIFY2(read.samples.size() >= 3, qPrintable(QString::number(read.samples.size())));
        for (const deln::RecordedSample& sample : read.samples) {
            // A line cut short among the samples would show here as too few values.
            QCOMPARE(sample.values.size(), deln::kTrendSeriesTitles.size());
        }
    }
};

QTEST_MAIN(TrendTest)
#include "trend_test.moc"
