// "Записать  в прибор" in the window: the requests on the device port in their order and with
// their payloads, message boxes before any later request, the failure scopes of the steps when
// the port fails on one register, and "Цикл" unchecked.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <ctime>

#include "app/widgets/string_grid.h"
#include "link/registers.h"
#include "params/param_write.h"
#include "service/text/window_texts.h"
#include "support.h"

using testing_support::Bytes;
using testing_support::Float;
using testing_support::kFrameCommand;
using testing_support::kFrameDevice;
using testing_support::PayloadOf;
using testing_support::RegisterOf;
using testing_support::RegistersOf;
using testing_support::Tick;
using testing_support::TypeCell;
using testing_support::Window;

namespace {

namespace row = deln::param_row;

using Cells = QList<std::pair<int, QString>>;

const Cells& kValid = testing_support::kValidParameters;

const QString kWriteError = QStringLiteral("Ошибка записи в порт /dev/ttyS0: Input/output error");
const QString kLowerLimit = QStringLiteral("Неверно задан нижний предел скорости");
const QString kSpeedCoefficient = QStringLiteral("Неверно задан коэффициент скорости");
const QString kDayStart = QStringLiteral("Неверно задано смещение учетных суток");
const QString kDensity = QStringLiteral("Неверно задано значение плотности");
const QString kClock = QStringLiteral("Неверно задано время прибора");
const QString kDiameter = QStringLiteral("Неверно задан диаметр трубопровода");

QStringList Writes(std::initializer_list<int> registers) {
    QStringList out;
    for (int reg : registers) {
        out << QStringLiteral("write %1").arg(reg);
    }
    return out;
}

QString Message(const QString& text) {
    return QStringLiteral("message: ") + text;
}

QByteArray ClockOf(const std::tm& t) {
    return Bytes({t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year & 0xFF, t.tm_wday});
}

// A read device with this grid, "Записать  в прибор" enabled, and one log of what the user sees
// and what goes on the wire, in the order it happens.
struct WriteWindow : Window {
    explicit WriteWindow(const Cells& cells) {
        port1->open();
        for (const auto& [r, text] : cells) {
            TypeCell(*form, deln::Grid::Parameters, r, text);
        }
        form->SetItemEnabled(form->N26, true);
        form->SetMessageHook([this](const QString& text) {
            messages << text;
            log << Message(text);
        });
        port1->onWrite = [this](const QByteArray& frame) {
            log << QStringLiteral("write %1").arg(RegisterOf(frame));
        };
    }
    QStringList log;
};

// Opens the editor of column 1 at `row` as a double click would, with its text selected.
QLineEdit* OpenEditor(deln::StringGrid& grid, int row) {
    grid.setCurrentCell(row, 1);
    grid.editItem(grid.item(row, 1));
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    if (editor != nullptr) {
        editor->selectAll();
    }
    return editor;
}

}  // namespace

class WriteTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A grid that passes: 9, 17, 53, 50, 21, 20, then the clock and the closing request, each a
    // write request for the number in Edit12 with its value's bytes.
    void fullGrid() {
        WriteWindow w(kValid);
        w.form->Edit12->setText(QStringLiteral("4"));
        const std::tm before = deln::LocalTimeNow();
        w.form->N26->trigger();
        const std::tm after = deln::LocalTimeNow();

        QCOMPARE(RegistersOf(w.port1->writes), (QList<int>{9, 17, 53, 50, 21, 20, 25, 24}));
        const QList<QByteArray>& f = w.port1->writes;
        QCOMPARE(PayloadOf(f[0]), Bytes({0x96, 0x00}));
        QCOMPARE(PayloadOf(f[1]), Float(0.5f) + Float(2) + Float(0.25f));
        QCOMPARE(PayloadOf(f[2]), Bytes({0x00, 0x00, 0x20, 0x41}));
        QCOMPARE(PayloadOf(f[3]), Bytes({0x00, 0x00, 0xA0, 0x40}));
        QCOMPARE(PayloadOf(f[4]), Bytes({0x10, 0x0E, 0x00, 0x00}));
        QCOMPARE(PayloadOf(f[5]), Float(1.25f));
        const QByteArray clock = PayloadOf(f[6]);
        QVERIFY2(clock == ClockOf(before) || clock == ClockOf(after), clock.toHex(' ').data());
        QCOMPARE(PayloadOf(f[7]), QByteArray());
        for (const QByteArray& frame : f) {
            QCOMPARE(frame.at(kFrameCommand), '\x01');  // write
            QCOMPARE(frame.at(kFrameDevice), '\x04');
        }
        QVERIFY(w.messages.isEmpty());
        QVERIFY(w.port2->writes.isEmpty());
    }

    // The cell being typed in counts as its value: Ctrl+F1 with the editor still open writes
    // what the engineer typed.
    void openEditorIsWritten() {
        WriteWindow w(kValid);
        QLineEdit* editor = OpenEditor(*w.form->StringGrid3, row::kDiameter);
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, QStringLiteral("1234"));
        QCOMPARE(w.form->StringGrid3->cell(1, row::kDiameter), QStringLiteral("1234"));
        w.form->N26->trigger();
        QCOMPARE(RegisterOf(w.port1->writes.value(0)), 9);
        QCOMPARE(PayloadOf(w.port1->writes.value(0)), Bytes({0xD2, 0x04}));
        QVERIFY(w.messages.isEmpty());
    }

    // A reply for the cell being edited leaves the engineer's text in the cell and the editor,
    // names the meter's value in the tooltip, and Esc then puts the meter's value in the cell.
    // Without a reply, Esc restores what the cell held before.
    void replyWhileEditing_data() {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("afterEsc");
        QTest::newRow("reply meanwhile") << true << "1000";
        QTest::newRow("no reply") << false << "150";
    }
    void replyWhileEditing() {
        QFETCH(bool, reply);
        QFETCH(QString, afterEsc);
        WriteWindow w(kValid);
        deln::StringGrid& grid = *w.form->StringGrid3;
        QLineEdit* editor = OpenEditor(grid, row::kDiameter);
        QVERIFY(editor != nullptr);
        QVERIFY(grid.isEditing());
        QTest::keyClicks(editor, QStringLiteral("77"));
        if (reply) {
            w.port1->inject(
                testing_support::Framed(testing_support::ReplyContent(9, Bytes({0xE8, 0x03}))));
            QCoreApplication::processEvents();
            QCOMPARE(w.form->DeviceRecord.pipeDiameter, 1000);
            QVERIFY2(grid.item(row::kDiameter, 1)->toolTip().contains(QStringLiteral("1000")),
                     qPrintable(grid.item(row::kDiameter, 1)->toolTip()));
        }
        QCOMPARE(editor->text(), QStringLiteral("77"));
        QCOMPARE(grid.cell(1, row::kDiameter), QStringLiteral("77"));
        // A later reply for another cell goes in as usual.
        w.port1->inject(testing_support::Framed(testing_support::ReplyContent(20, Float(1.5f))));
        QCoreApplication::processEvents();
        QCOMPARE(grid.cell(1, row::kDensity), QStringLiteral("1,5"));

        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!grid.isEditing());
        QCOMPARE(grid.cell(1, row::kDiameter), afterEsc);
        QCOMPARE(grid.item(row::kDiameter, 1)->toolTip(), QString());
    }

    // A held line: every request times out. The status line ends at "Сбой связи", and the
    // cells keep the engineer's text for another try.
    void shortWritesShowFailure_data() {
        QTest::addColumn<int>("shortBy");
        QTest::addColumn<int>("shortRegister");
        QTest::addColumn<QString>("status");
        QTest::newRow("every request held")
            << 100 << -1 << QString::fromUtf8(deln::text::kLinkFailed);
        QTest::newRow("only the clock short")
            << 0 << 25 << QString::fromUtf8(deln::text::kLinkFailed);
        QTest::newRow("all written") << 0 << -1 << QString::fromUtf8(deln::text::kLinkOk);
    }
    void shortWritesShowFailure() {
        QFETCH(int, shortBy);
        QFETCH(int, shortRegister);
        QFETCH(QString, status);
        WriteWindow w(kValid);
        w.form->Edit1->setText(QString::fromUtf8(deln::text::kLinkOk));
        w.port1->shortBy = shortBy;
        if (shortRegister >= 0) {
            w.port1->shortRegister = shortRegister;
        }
        w.form->N26->trigger();
        QCOMPARE(w.log, Writes({9, 17, 53, 50, 21, 20, 25, 24}));  // every request tried
        QCOMPARE(w.form->Edit1->text(), status);
        QCOMPARE(w.form->StringGrid3->cell(1, row::kDiameter), QStringLiteral("150"));
        QCOMPARE(w.form->StringGrid3->cell(1, row::kDensity), QStringLiteral("1,25"));
    }

    // The port fails on one register: in steps 1 and 2 the sequence ends there and the error
    // reaches the error display; in steps 3 to 7 the step's message is shown and the rest goes
    // on, except that a failed clock request leaves the closing request unsent.
    void failureScopes_data() {
        QTest::addColumn<int>("failRegister");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("9 ends the sequence") << 9 << QStringList{Message(kWriteError)};
        QTest::newRow("17 ends the sequence")
            << 17 << Writes({9}) + QStringList{Message(kWriteError)};
        QTest::newRow("53: its message, then on")
            << 53
            << Writes({9, 17}) + QStringList{Message(kLowerLimit)} + Writes({50, 21, 20, 25, 24});
        QTest::newRow("50: its message, then on")
            << 50
            << Writes({9, 17, 53}) + QStringList{Message(kSpeedCoefficient)} +
                   Writes({21, 20, 25, 24});
        QTest::newRow("21: its message, then on")
            << 21
            << Writes({9, 17, 53, 50}) + QStringList{Message(kDayStart)} + Writes({20, 25, 24});
        QTest::newRow("20: its message, then on")
            << 20
            << Writes({9, 17, 53, 50, 21}) + QStringList{Message(kDensity)} + Writes({25, 24});
        QTest::newRow("25: 24 stays unsent")
            << 25 << Writes({9, 17, 53, 50, 21, 20}) + QStringList{Message(kClock)};
        QTest::newRow("24: the clock step's message")
            << 24 << Writes({9, 17, 53, 50, 21, 20, 25}) + QStringList{Message(kClock)};
    }
    void failureScopes() {
        QFETCH(int, failRegister);
        QFETCH(QStringList, log);
        WriteWindow w(kValid);
        w.port1->writeError = kWriteError.toStdString();
        w.port1->failRegister = failRegister;
        w.form->CheckBox1->setChecked(true);
        w.form->N26->trigger();
        QCOMPARE(w.log, log);
        QVERIFY(!w.form->CheckBox1->isChecked());
    }

    // A device number that is not a whole number fails every send: before step 3 that ends the
    // sequence with the conversion's text; from step 3 on each step shows its own message.
    void deviceNumberNotWhole_data() {
        QTest::addColumn<bool>("firstStepsSend");
        QTest::addColumn<QStringList>("messageHas");  // one entry per message, in order
        QTest::newRow("diameter to send: ends at once") << true << QStringList{"x7"};
        QTest::newRow("steps 1 and 2 unread: one message per later step")
            << false << QStringList{kLowerLimit, kSpeedCoefficient, kDayStart, kDensity, kClock};
    }
    void deviceNumberNotWhole() {
        QFETCH(bool, firstStepsSend);
        QFETCH(QStringList, messageHas);
        Cells cells = kValid;
        if (!firstStepsSend) {
            cells << std::pair{row::kDiameter, QStringLiteral("Неизвестно")}
                  << std::pair{row::kA, QStringLiteral("Неизвестно")};
        }
        WriteWindow w(cells);
        w.form->Edit12->setText(QStringLiteral("x7"));
        w.form->N26->trigger();
        QVERIFY(w.port1->writes.isEmpty());
        QCOMPARE(w.messages.size(), messageHas.size());
        for (int i = 0; i < messageHas.size(); ++i) {
            QVERIFY2(w.messages[i].contains(messageHas[i]), qPrintable(w.messages[i]));
        }
    }

    // Each box comes before any request of a later step.
    void messagesBeforeLaterRequests_data() {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("every value row unread")
            << Cells{} << QStringList{Message(kDayStart)} + Writes({25, 24});
        QTest::newRow("diameter wrong, the rest valid")
            << Cells{{row::kDiameter, "12,5"}} + kValid.mid(1)
            << QStringList{Message(kDiameter)} + Writes({17, 53, 50, 21, 20, 25, 24});
        QTest::newRow("every step refused")
            << Cells{{row::kDiameter, "12,5"},
                     {row::kA, "0,5"},
                     {row::kB, "abc"},
                     {row::kN, "1"},
                     {row::kLowerSpeedLimit, "10,001"},
                     {row::kSpeedCoefficient, "5,01"},
                     {row::kDayStart, " Неизвестно"},
                     {row::kDensity, "0.5"}}
            << QStringList{Message(kDiameter),
                           Message(QStringLiteral("Неверно задан коэфициент B")),
                           Message(kLowerLimit),
                           Message(kSpeedCoefficient),
                           Message(kDayStart),
                           Message(kDensity)} +
                   Writes({25, 24});
    }
    void messagesBeforeLaterRequests() {
        QFETCH(Cells, cells);
        QFETCH(QStringList, log);
        WriteWindow w(cells);
        w.form->N26->trigger();
        QCOMPARE(w.log, log);
    }

    // "Цикл" ends unchecked whatever it was, and a poll tick that runs while a box is open sends
    // nothing between the write requests.
    void cycleUnchecked_data() {
        QTest::addColumn<bool>("checked");
        QTest::newRow("checked before") << true;
        QTest::newRow("unchecked before") << false;
    }
    void cycleUnchecked() {
        QFETCH(bool, checked);
        WriteWindow w(Cells{{row::kDiameter, "12,5"}} + kValid.mid(1));
        w.form->Timer1->start();
        w.form->CheckBox1->setChecked(checked);
        w.form->SetMessageHook([&](const QString& text) {
            w.log << Message(text);
            Tick(w.form->Timer1);
        });
        w.form->N26->trigger();
        QVERIFY(!w.form->CheckBox1->isChecked());
        QCOMPARE(w.log, QStringList{Message(kDiameter)} + Writes({17, 53, 50, 21, 20, 25, 24}));
    }
};

QTEST_MAIN(WriteTest)
#include "write_test.moc"
