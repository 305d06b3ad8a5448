// What a parameter write claims in the journal against meters that answer writes in their own
// ways: a read or a poll right after a write the meter did not answer is no echo of it, an echo
// keeps the value it carried, a journal that cannot take an intent sends no frame, and a write
// takes the values of its key press while the engineer goes on typing or tries to load a file.

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "calib/model.h"
#include "journal/history.h"
#include "journal/journal.h"
#include "journal/verify.h"
#include "link/frame.h"
#include "link/registers.h"
#include "meter_window.h"
#include "service/line_service.h"
#include "service/session/session.h"
#include "service/text/window_texts.h"
#include "tests/journal_entries.h"

using testing_support::AllEntries;
using testing_support::MeterWindow;
using testing_support::OfKind;
using testing_support::TypeCell;

namespace {

namespace row = deln::param_row;

// How the meter takes a write.
enum class Writes {
    Echoed,         // applies it and echoes it, as the simulated meter does
    Unanswered,     // applies it and answers nothing
    Ignored,        // neither applies nor answers it
    NoClosing,      // echoes every write but the closing one (register 24)
    KeepsDiameter,  // refuses the diameter and answers its write with the value it keeps
};

struct EchoWindow : MeterWindow {
    EchoWindow(const QString& journal, Writes writes) {
        if (!journal.isEmpty()) {
            form->SetJournal(journal);
        }
        port1->onWrite = [this, writes](const QByteArray& frame) {
            const auto reg = static_cast<std::uint8_t>(frame.at(deln::kFrameRegister));
            const bool write =
                frame.at(deln::kFrameCommand) == static_cast<char>(deln::Command::Write);
            QByteArray asked = frame;
            if (write && writes == Writes::KeepsDiameter && reg == deln::reg::kDiameter) {
                const std::vector<std::uint8_t> read =
                    deln::BuildFrame(1, deln::Command::Read, reg, {});
                asked = QByteArray(reinterpret_cast<const char*>(read.data()),
                                   static_cast<qsizetype>(read.size()));
            }
            if (write && writes == Writes::Ignored) {
                return;
            }
            const auto* data = reinterpret_cast<const std::uint8_t*>(asked.constData());
            for (const auto& reply :
                 meter.Receive({data, static_cast<std::size_t>(asked.size())})) {
                const bool silent =
                    write && (writes == Writes::Unanswered ||
                              (writes == Writes::NoClosing && reg == deln::reg::kCloseWrite));
                if (!silent) {
                    port1->inject(QByteArray(reinterpret_cast<const char*>(reply.data()),
                                             static_cast<qsizetype>(reply.size())));
                }
            }
        };
    }

    void write() {
        form->N26->trigger();
        QTRY_VERIFY(!form->LinesBusy());
    }

    QString Diameter() const { return form->StringGrid3->cell(1, row::kDiameter); }
};

// Every write step's register and outcome, in the order the intents were written; the outcome
// entries once all have come.
struct Outcomes {
    QMap<int, QString> outcome;  // register -> outcome
    QMap<int, QString> after;    // register -> value-after, where there is one
    std::vector<deln::StoredEntry> all;
};

Outcomes OutcomesOf(const QString& path) {
    Outcomes out;
    out.all = AllEntries(path);
    QMap<qint64, int> regOf;
    for (const deln::StoredEntry& e : out.all) {
        if (e.entry.kind == deln::EntryKind::WriteIntent) {
            regOf[e.seq] = e.entry.Value(QStringLiteral("register")).value_or(QString()).toInt();
        } else if (e.entry.kind == deln::EntryKind::Clock) {
            regOf[e.seq] = deln::reg::kClock;
        } else if (e.entry.kind == deln::EntryKind::WriteOutcome) {
            const int reg = regOf.value(e.entry.Value(QStringLiteral("intent"))->toLongLong(), -1);
            out.outcome[reg] = *e.entry.Value(QStringLiteral("outcome"));
            if (const auto after = e.entry.Value(QStringLiteral("value-after"))) {
                out.after[reg] = *after;
            }
        }
    }
    return out;
}

// The eight requests of Ctrl+F1 once each has its outcome.
Outcomes AllOutcomes(const QString& path) {
    Outcomes out;
    const auto whole = [&] {
        out = OutcomesOf(path);
        return out.outcome.size() == 8;
    };
    static_cast<void>(
        QTest::qWaitFor(whole, deln::LineService::kAnswerWaitMs * 3));  // checked by the caller
    return out;
}

bool HistoryHas(const std::vector<deln::StoredEntry>& entries, const QString& value) {
    for (const deln::HistoryRow& r : deln::ParameterHistory(entries)) {
        if (r.parameter == QStringLiteral("Диаметр") && r.value == value) {
            return true;
        }
    }
    return false;
}

class WriteEchoTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("journal-%1.sqlite").arg(++n_));
    }

    // A meter that takes a write without applying or answering it, then F1 or a poll tick
    // within the echo wait: their replies are reads, never the write's answer.
    void readAfterUnansweredWriteIsNoEcho_data() {
        QTest::addColumn<bool>("poll");
        QTest::newRow("F1") << false;
        QTest::newRow("poll tick") << true;
    }
    void readAfterUnansweredWriteIsNoEcho() {
        QFETCH(bool, poll);
        EchoWindow w(path_, Writes::Ignored);
        w.read();
        const QString before = w.Diameter();
        TypeCell(*w.form, deln::Grid::Parameters, row::kDiameter, QStringLiteral("1234"));
        w.write();
        if (poll) {
            w.form->CheckBox1->setChecked(true);
            w.form->Timer1Timer(nullptr);
        } else {
            w.read();
        }
        const Outcomes out = AllOutcomes(path_);
        QCOMPARE(out.outcome.size(), 8);
        for (auto it = out.outcome.cbegin(); it != out.outcome.cend(); ++it) {
            QCOMPARE(it.value(), QStringLiteral("нет ответа прибора"));
        }
        QVERIFY(out.after.isEmpty());
        QVERIFY(!HistoryHas(out.all, QStringLiteral("1234")));
        if (!poll) {
            const auto reads = OfKind(out.all, deln::EntryKind::Read);
            QCOMPARE(reads.back().entry.Value(QStringLiteral("Диаметр")),
                     std::optional<QString>(before));
        }
    }

    // Each outcome says what the meter said: its echo with the value it carried (and the value
    // sent beside it where they differ), or no answer. The history shows only what the meter
    // reported.
    void outcomesSayWhatTheMeterSaid_data() {
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("diameterAnswered");
        QTest::addColumn<bool>("closingAnswered");
        QTest::newRow("echoes all") << int(Writes::Echoed) << true << true;
        QTest::newRow("echoes none") << int(Writes::Unanswered) << false << false;
        QTest::newRow("not the closing write") << int(Writes::NoClosing) << true << false;
        QTest::newRow("keeps its diameter") << int(Writes::KeepsDiameter) << true << true;
    }
    void outcomesSayWhatTheMeterSaid() {
        QFETCH(int, writes);
        QFETCH(bool, diameterAnswered);
        QFETCH(bool, closingAnswered);
        EchoWindow w(path_, static_cast<Writes>(writes));
        w.read();
        const QString before = w.Diameter();
        TypeCell(*w.form, deln::Grid::Parameters, row::kDiameter, QStringLiteral("1234"));
        w.write();
        const Outcomes out = AllOutcomes(path_);
        QCOMPARE(out.outcome.size(), 8);

        const bool kept = static_cast<Writes>(writes) == Writes::KeepsDiameter;
        const QString said = kept ? QStringLiteral("прибор сообщил %1, отправлено 1234").arg(before)
                                  : QStringLiteral("ответ прибора");
        QCOMPARE(out.outcome[deln::reg::kDiameter],
                 diameterAnswered ? said : QStringLiteral("нет ответа прибора"));
        QCOMPARE(
            out.after.value(deln::reg::kDiameter, QStringLiteral("<none>")),
            diameterAnswered ? (kept ? before : QStringLiteral("1234")) : QStringLiteral("<none>"));
        QCOMPARE(out.outcome[deln::reg::kCloseWrite], closingAnswered
                                                          ? QStringLiteral("ответ прибора")
                                                          : QStringLiteral("нет ответа прибора"));
        QCOMPARE(HistoryHas(out.all, QStringLiteral("1234")), diameterAnswered && !kept);
        QVERIFY(deln::VerifyJournal(path_).Holds());
    }

    // The journal locked by another process after the question (none is asked: it opened):
    // no write frame leaves, and the status says what was not written and why. Unlocked, the
    // next write goes.
    void lockedJournalSendsNoFrame() {
        EchoWindow w(path_, Writes::Echoed);
        QStringList questions;
        w.form->SetQuestionHook([&questions](const QString& q) {
            questions << q;
            return true;
        });
        w.read();
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
        holder.setDatabaseName(path_);
        QVERIFY(holder.open());
        QVERIFY(QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")));
        const qsizetype sent = w.port1->writes.size();
        w.write();
        QCOMPARE(questions, QStringList{});
        for (qsizetype i = sent; i < w.port1->writes.size(); ++i) {
            QVERIFY(w.port1->writes[i].at(deln::kFrameCommand) !=
                    static_cast<char>(deln::Command::Write));
        }
        const QString status = w.form->Edit1->text();
        QVERIFY2(status.startsWith(QStringLiteral("Запись остановлена: журнал недоступен — ")),
                 qPrintable(status));
        QVERIFY2(
            status.endsWith(QStringLiteral("; не записаны регистры 9, 17, 53, 50, 21, 20, 25, 24")),
            qPrintable(status));

        QVERIFY(QSqlQuery(holder).exec(QStringLiteral("ROLLBACK")));
        holder.close();
        holder = {};
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        w.write();
        QCOMPARE(testing_support::RegistersOf(w.port1->writes.mid(sent)),
                 (QList<int>{9, 17, 53, 50, 21, 20, 25, 24}));
        QVERIFY(deln::VerifyJournal(path_).Holds());
    }

    // A write takes the cells as they are at its key press. Typing while it runs is a new
    // pending edit that the write's echo does not erase; a file is not loaded meanwhile.
    void writeIsASnapshot() {
        EchoWindow w(QString(), Writes::Echoed);
        w.read();
        TypeCell(*w.form, deln::Grid::Parameters, row::kDiameter, QStringLiteral("1234"));
        w.port1->hold = true;
        w.form->N26->trigger();
        QVERIFY(w.form->LinesBusy());
        TypeCell(*w.form, deln::Grid::Parameters, row::kDiameter, QStringLiteral("1500"));
        w.form->LoadConfigClick(nullptr);
        QCOMPARE(w.form->Edit1->text(), QString::fromUtf8(deln::text::kLineBusy));
        w.port1->release();
        QTRY_VERIFY(!w.form->LinesBusy());
        QCoreApplication::processEvents();

        const deln::MeterLine& line = w.form->MeterSession().Device();
        const deln::GridRow diameter{deln::Grid::Parameters, row::kDiameter};
        QCOMPARE(line.HeldValue(diameter), std::optional<std::string>("1234"));
        QVERIFY(line.EditAt(diameter) != nullptr);
        QCOMPARE(line.EditAt(diameter)->text, std::string("1500"));
    }

  private:
    QTemporaryDir dir_;
    QString path_;
    int n_ = 0;
};

}  // namespace

QTEST_MAIN(WriteEchoTest)
#include "write_echo_test.moc"
