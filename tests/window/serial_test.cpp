// The serial side of the window: request frames written through the port, short and failing
// writes, replies arriving on either port and the texts they leave, hand-over from the event
// loop only, the guard, start-up, a vanished port, the lamps and the port settings.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "app/dialogs/port_dialog.h"
#include "app/widgets/com_led.h"
#include "link/errors.h"
#include "service/port/com_data_packet.h"
#include "support.h"

using testing_support::Bytes;
using testing_support::Float;
using testing_support::Framed;
using testing_support::MemoryPort;
using testing_support::ReplyContent;
using testing_support::TextOf;
using testing_support::Window;

namespace {

// Two FF bytes and ten letters make a 12-byte head, and the foot adds 10. A read request carries 9
// bytes between them, so its whole frame is 12 + 9 + 10 = 31 bytes.
const QByteArray kHead = QByteArray::fromHex("FFFF") + "VARNHEADER";
const QByteArray kFoot = "VARNFOOTER";

// The body is written out by hand, checksum included, so the expected frames do not depend on the
// code under test. fromHex skips the spaces, which only group the fields: length, five fixed
// bytes, payload, checksum.
QByteArray Frame(const char* hexBody) {
    return kHead + QByteArray::fromHex(hexBody) + kFoot;
}

// "Edit25=9" → control, text
std::pair<QString, QString> Check(const QString& line) {
    // Splits at the first '=', so the control part may hold colons, as in "StringGrid3:1:5=1000",
    // and the text keeps a leading space, as in "Edit13= 0,0". The space matters because the
    // comparison is exact.
    const int at = line.indexOf(QLatin1Char('='));
    return {line.left(at), line.mid(at + 1)};
}

// Builds a 21-byte payload: three floats and nine filler bytes of 07. None of the checks looks at
// the filler.
QByteArray Flows(float rate, float daily, float third) {
    return Float(rate) + Float(daily) + Float(third) + QByteArray(9, '\x07');
}

}  // namespace

// Each test builds its own Window with two in-memory ports, so no state passes from one test or
// data row to the next except the default locale, which init() sets again. Bytes go in through
// inject() and come out in writes. Whatever the window defers to the event loop shows up only
// after processEvents().
class SerialTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test calls this before each test function and data row. The expected texts such as "0,07"
    // need the decimal comma, and separatorFollowsLocale leaves the C locale behind, which would
    // break the tests after it.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // ---- request frames

    void sendFrame_data() {
        QTest::addColumn<QString>("deviceText");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("reg");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("frame");
        const int read = 2;
        const int write = 1;
        // Length and checksum go low byte first. The length 5 counts the bytes 01 01 00 02 34, and
        // their sum is 0x38, sent as 38 00. The length bytes themselves are not in the sum.
        QTest::newRow("read 52 from device 1")
            << "1" << read << 52 << QByteArray() << Frame("0500 01 01 00 02 34 3800");
        // Two payload bytes raise the length to 7 and join the sum: 01+01+00+01+09 is 0x0C, plus
        // 0x64 gives 0x70.
        QTest::newRow("write 100 to register 9")
            << "1" << write << 9 << Bytes({0x64, 0x00}) << Frame("0700 01 01 00 01 09 6400 7000");
        // A write may have no payload at all; it differs from a read only in the command byte, 01
        // instead of 02.
        QTest::newRow("closing write of register 24")
            << "1" << write << 24 << QByteArray() << Frame("0500 01 01 00 01 18 1B00");
        QTest::newRow("read 25 from device 3")
            << "3" << read << 25 << QByteArray() << Frame("0500 03 01 00 02 19 1F00");
        // The sum passes one byte here: FF+01+00+02+34 is 0x136, sent as 36 01. A checksum kept in
        // eight bits would fail on this row.
        QTest::newRow("device 255")
            << "255" << read << 52 << QByteArray() << Frame("0500 FF 01 00 02 34 3601");
        // The longest payload accepted; the errors test shows that 22 bytes are refused. The
        // length is 5 + 21 = 26 = 0x1A. The bytes 0 to 20 add up to 210, and with the 4 from the
        // fixed bytes the sum is 214 = 0xD6.
        QByteArray longest;
        for (int i = 0; i < 21; ++i) {
            longest.append(static_cast<char>(i));
        }
        QTest::newRow("21-byte payload") << "1" << write << 1 << longest
                                         << kHead + QByteArray::fromHex("1A00 01 01 00 01 01") +
                                                longest + QByteArray::fromHex("D600") + kFoot;
    }
    void sendFrame() {
        QFETCH(QString, deviceText);
        QFETCH(int, command);
        QFETCH(int, reg);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, frame);
        Window w;
        // The port must be open before the call, otherwise SendFrame throws a PortError instead of
        // returning a result.
        w.port1->open();
        w.form->Edit12->setText(deviceText);
        const bool ok =
            w.form->SendFrame(static_cast<deln::Command>(command), static_cast<std::uint8_t>(reg),
                              w.port1, reinterpret_cast<const std::uint8_t*>(payload.constData()),
                              static_cast<int>(payload.size()));
        QVERIFY(ok);
        QCOMPARE(w.port1->writes, QList<QByteArray>{frame});  // one write, the whole frame
        // The write timeout grows with the frame: one second plus 100 ms a byte, so a 31-byte read
        // gets 1000 + 3100 = 4100 ms.
        QCOMPARE(w.port1->lastTimeout, 1000 + 100 * static_cast<int>(frame.size()));
        QVERIFY(w.port2->writes.isEmpty());
        // Sending reads the device number from the edit and must not reformat or clear what the
        // user typed.
        QCOMPARE(w.form->Edit12->text(), deviceText);
    }

    // The reference port gets the device number of Edit12 too.
    void sendFrameOnReferencePort() {
        Window w;
        w.port2->open();
        w.form->Edit12->setText("3");
        QVERIFY(w.form->SendFrame(deln::Command::Read, 25, w.port2, nullptr, 0));
        // The same bytes as the "read 25 from device 3" row of sendFrame: the port chooses only
        // where the frame goes, not what is in it.
        QCOMPARE(w.port2->writes, QList<QByteArray>{Frame("0500 03 01 00 02 19 1F00")});
        QVERIFY(w.port1->writes.isEmpty());
    }

    // The device number is read again for every frame.
    void deviceNumberReadEachTime() {
        Window w;
        w.port1->open();
        // Edit12 is left as the window starts with it, which must give device 1. The second frame
        // then shows that the number was not cached from this one.
        QVERIFY(w.form->SendFrame(deln::Command::Read, 25, w.port1, nullptr, 0));
        w.form->Edit12->setText("3");
        QVERIFY(w.form->SendFrame(deln::Command::Read, 25, w.port1, nullptr, 0));
        QCOMPARE(w.port1->writes.size(), 2);
        QCOMPARE(w.port1->writes[0].at(deln::kFrameDevice), '\x01');
        QCOMPARE(w.port1->writes[1].at(deln::kFrameDevice), '\x03');
    }

    void shortWrite_data() {
        QTest::addColumn<int>("missing");
        // `missing` is how many bytes of the frame the port fails to take. The read frame is 31
        // bytes long, so 1 means 30 were taken and 31 means none.
        QTest::newRow("one byte short") << 1;
        QTest::newRow("nothing taken") << 31;
    }
    void shortWrite() {
        QFETCH(int, missing);
        Window w;
        w.port1->open();
        w.port1->shortBy = missing;
        // A short write is told by the false result, not by an exception, so no message appears
        // and the caller has to check the result.
        QVERIFY(!w.form->SendFrame(deln::Command::Read, 52, w.port1, nullptr, 0));
        QCOMPARE(w.port1->writes.size(), 1);  // written once, not retried
        QVERIFY(w.messages.isEmpty());
    }

    // Errors leave SendFrame, reach the guard, show their text once, and nothing is written.
    void errors_data() {
        QTest::addColumn<QString>("deviceText");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("writeError");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("textHas");
        // The closed port is named in the message, so the user can tell which of the two ports is
        // meant.
        QTest::newRow("port not open") << "1" << false << "" << 0 << "ttyS0";
        QTest::newRow("failing write")
            << "1" << true << "Ошибка записи в порт /dev/ttyS0: Input/output error" << 0
            << "Input/output error";
        // In the bad-number rows the message must quote the text as typed. The empty edit has
        // nothing to quote, so its row looks for a word of the message instead.
        QTest::newRow("letters") << "abc" << true << "" << 0 << "abc";
        QTest::newRow("empty edit") << "" << true << "" << 0 << "целым";
        // The comma is the decimal separator of the Russian locale set in init(), yet a fraction
        // is still refused, neither rounded nor cut to 1.
        QTest::newRow("a fraction") << "1,5" << true << "" << 0 << "1,5";
        // Another meter's number must not come out of a mistyped one.
        QTest::newRow("257 is not meter 1") << "257" << true << "" << 0 << "257";
        // Cut to one byte, -1 would become 255, a device number that sendFrame shows to be valid.
        QTest::newRow("-1 is not meter 255") << "-1" << true << "" << 0 << "-1";
        // Both things are wrong here, and the message is about the number: the edit is converted
        // before the port's state is looked at.
        QTest::newRow("letters on a closed port") << "x1" << false << "" << 0 << "x1";
        // One byte over the limit of 21. The length must be refused, not cut, and the message
        // names it.
        QTest::newRow("payload too long") << "1" << true << "" << 22 << "22";
        QTest::newRow("negative length") << "1" << true << "" << -1 << "-1";
    }
    void errors() {
        QFETCH(QString, deviceText);
        QFETCH(bool, open);
        QFETCH(QString, writeError);
        QFETCH(int, n);
        QFETCH(QString, textHas);
        Window w;
        if (open) {
            w.port1->open();
        }
        w.port1->writeError = writeError.toStdString();
        w.form->Edit12->setText(deviceText);
        // Longer than the 22 bytes that the longest row asks for, so the length passed never
        // reaches beyond the buffer.
        const QByteArray payload(32, '\x05');
        bool returned = false;
        w.form->RunGuarded([&] {
            w.form->SendFrame(deln::Command::Write, 9, w.port1,
                              reinterpret_cast<const std::uint8_t*>(payload.constData()), n);
            // Reached only if SendFrame comes back normally. The guard swallows the exception, so
            // without this flag an error result and a thrown error would look alike from outside.
            returned = true;
        });
        QVERIFY(!returned);
        QVERIFY(w.port1->writes.isEmpty());
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages[0].contains(textHas), qPrintable(w.messages[0]));
    }

    // The guard shows just the text, so the exception types are checked here with direct calls.
    // The number is made valid before the port is closed, because a bad number would be reported
    // first and hide the PortError.
    void errorTypes() {
        Window w;
        w.port1->open();
        w.form->Edit12->setText("abc");
        QVERIFY_THROWS_EXCEPTION(deln::ConversionError,
                                 w.form->SendFrame(deln::Command::Read, 52, w.port1, nullptr, 0));
        w.form->Edit12->setText("1");
        w.port1->close();
        QVERIFY_THROWS_EXCEPTION(deln::PortError,
                                 w.form->SendFrame(deln::Command::Read, 52, w.port1, nullptr, 0));
    }

    // ---- replies

    void replies_data() {
        // A row names the port (1 device, 2 reference), the pieces in which the bytes arrive, and
        // the "control=text" lines that must hold afterwards. Many rows also check the other
        // port's control, still at its starting text, to show that the reply did not spill over.
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QStringList>("checks");

        // Register 9 holds E8 03, low byte first: 0x03E8 = 1000. The checksum follows the same
        // rule as in requests: 01+01+00+02+09+E8+03 = 0xF8.
        const QByteArray diameter = Framed(QByteArray::fromHex("07 00 01 01 00 02 09 E8 03 F8 00"));
        QTest::newRow("diameter on the device port")
            << 1 << QByteArrayList{diameter}
            << QStringList{"StringGrid3:1:5=1000", "StringGrid4:1:5=Неизвестно"};
        QTest::newRow("diameter on the reference port")
            << 2 << QByteArrayList{diameter}
            << QStringList{"StringGrid4:1:5=1000", "StringGrid3:1:5=Неизвестно"};
        // The cuts ignore the frame's structure, since a serial port may deliver bytes in any
        // grouping. The receiver has to keep the unfinished part between chunks.
        QTest::newRow("diameter in three chunks, markers split")
            << 1 << QByteArrayList{diameter.left(4), diameter.mid(4, 12), diameter.mid(16)}
            << QStringList{"StringGrid3:1:5=1000"};
        QTest::newRow("diameter byte by byte") << 1 << [&] {
            QByteArrayList bytes;
            for (char c : diameter) {
                bytes << QByteArray(1, c);
            }
            return bytes;
        }() << QStringList{"StringGrid3:1:5=1000"};
        QTest::newRow("noise before the reply")
            << 1 << QByteArrayList{"\xff\x00noiseVARN" + diameter}
            << QStringList{"StringGrid3:1:5=1000"};
        // Four FF bytes read as a signed number give -1. The sum is 0x19 + 4 * 0xFF = 0x415, sent
        // as 15 04; the next row sends 14 04, one less, and the cell must keep its starting text.
        QTest::newRow("day start -1")
            << 1
            << QByteArrayList{Framed(QByteArray::fromHex("09 00 01 01 00 02 15 FF FF FF FF 15 04"))}
            << QStringList{"StringGrid3:1:10=-1"};
        QTest::newRow("wrong checksum changes nothing")
            << 1
            << QByteArrayList{Framed(QByteArray::fromHex("09 00 01 01 00 02 15 FF FF FF FF 14 04"))}
            << QStringList{"StringGrid3:1:10=Неизвестно"};
        // The bytes 29 5C 8F 3D are the float nearest to 0.07, low byte first. The cell shows a
        // short 0,07, not the float's full digits.
        QTest::newRow("temperature drop rounded up")
            << 1
            << QByteArrayList{Framed(QByteArray::fromHex("09 00 01 01 00 02 30 29 5C 8F 3D 85 01"))}
            << QStringList{"StringGrid3:1:2=0,07"};
        QTest::newRow("temperature correction rounded up")
            << 2 << QByteArrayList{Framed(ReplyContent(41, Float(1.2f)))}
            << QStringList{"StringGrid4:1:3=1,2"};
        // One reply fills three rows. Unlike the temperatures, the coefficients are shown
        // unrounded to 15 significant digits, so 0.1f appears as 0,100000001490116, its real value
        // as a float.
        QTest::newRow("coefficients A, B, N")
            << 1 << QByteArrayList{Framed(ReplyContent(17, Float(0.5f) + Float(-2) + Float(0.1f)))}
            << QStringList{"StringGrid3:1:7=0,5", "StringGrid3:1:8=-2",
                           "StringGrid3:1:9=0,100000001490116"};
        // Seven bytes come in and six edits are checked. The byte 104 must appear as 4, without
        // its hundred. The two ports fill different edits, and the 00 checks show that the other
        // set stays untouched.
        const QByteArray clock = ReplyContent(25, Bytes({9, 7, 14, 5, 2, 104, 5}));
        QTest::newRow("clock on the device port")
            << 1 << QByteArrayList{Framed(clock)}
            << QStringList{"Edit25=9", "Edit24=7", "Edit23=14", "Edit26=5",
                           "Edit28=2", "Edit29=4", "Edit5=00"};
        QTest::newRow("clock on the reference port")
            << 2 << QByteArrayList{Framed(clock)}
            << QStringList{"Edit5=9", "Edit4=7", "Edit3=14", "Edit8=5",
                           "Edit6=2", "Edit9=4", "Edit25=00"};
        // Edit15 shows the sum of the second and third floats, 10 + 300 = 310, not the third
        // alone. From the reference port the same reply changes none of the three edits.
        const QByteArray flows = Framed(ReplyContent(10, Flows(1.5f, 10, 300)));
        QTest::newRow("flows on the device port")
            << 1 << QByteArrayList{flows} << QStringList{"Edit13=1,5", "Edit14=10", "Edit15=310"};
        QTest::newRow("flows on the reference port change nothing")
            << 2 << QByteArrayList{flows}
            << QStringList{"Edit13= 0,0", "Edit14= 0,0", "Edit15= 0,0"};
        // Register 40 sends 55, but the cell shows what the other components leave of 100: 100 -
        // 90.5 = 9.5. The component has to arrive first, as the remainder is worked out from the
        // values held by then.
        QTest::newRow("remainder after one component")
            << 1
            << QByteArrayList{Framed(ReplyContent(33, Float(90.5f))),
                              Framed(ReplyContent(40, Float(55)))}
            << QStringList{"StringGrid1:1:2=90,5", "StringGrid1:1:20=9,5"};
        // With no component received for this port nothing is subtracted, so the remainder is the
        // full 100 and again not the 55 that was sent.
        QTest::newRow("remainder alone")
            << 2 << QByteArrayList{Framed(ReplyContent(40, Float(55)))}
            << QStringList{"StringGrid2:1:20=100", "StringGrid1:1:20=0%"};
        QTest::newRow("component 54 on the reference port")
            << 2 << QByteArrayList{Framed(ReplyContent(54, Float(2.25f)))}
            << QStringList{"StringGrid2:1:9=2,25", "StringGrid1:1:9=0%"};
        // Of the four floats the first two go to the edits of the port's own side. The others,
        // here 0 and 25.75, must not turn up in the edits of the other side, which keep " 0,0" and
        // "0".
        QTest::newRow("last point of the device")
            << 1
            << QByteArrayList{Framed(
                   ReplyContent(52, Float(1.5f) + Float(5.75f) + Float(0) + Float(25.75f)))}
            << QStringList{"Edit7=1,5", "Edit22=5,75", "Edit10= 0,0", "Edit11=0"};
        QTest::newRow("last point of the reference")
            << 2
            << QByteArrayList{Framed(
                   ReplyContent(52, Float(3.25f) + Float(7) + Float(20) + Float(0)))}
            << QStringList{"Edit10=3,25", "Edit11=7", "Edit7= 0,0", "Edit22=0"};
        // Both frames come in one chunk, so the receiver must go on after the first footer. They
        // are handled in order of arrival: 1000, then 0x07D0 = 2000.
        QTest::newRow("two replies at once: the later wins")
            << 1
            << QByteArrayList{Framed(ReplyContent(9, Bytes({0xE8, 0x03}))) +
                              Framed(ReplyContent(9, Bytes({0xD0, 0x07})))}
            << QStringList{"StringGrid3:1:5=2000"};
        // Well-formed replies whose registers have no place in the window are passed over without
        // a message and without stopping the ones after them.
        QTest::newRow("ignored registers")
            << 1
            << QByteArrayList{Framed(ReplyContent(26, Bytes({1, 2}))),
                              Framed(ReplyContent(19, Float(1))),
                              Framed(ReplyContent(99, Float(1)))}
            << QStringList{"StringGrid3:1:5=Неизвестно", "Edit13= 0,0"};
        // The length announces 7 bytes, but only 6 follow before the footer, and the checksum is
        // missing altogether. The value must not be put together from footer bytes.
        QTest::newRow("reply cut short is dropped")
            << 1 << QByteArrayList{Framed(QByteArray::fromHex("07 00 01 01 00 02 09 E8"))}
            << QStringList{"StringGrid3:1:5=Неизвестно"};
    }
    void replies() {
        QFETCH(int, port);
        QFETCH(QByteArrayList, chunks);
        QFETCH(QStringList, checks);
        Window w;
        MemoryPort* p = port == 1 ? w.port1 : w.port2;
        for (const QByteArray& chunk : chunks) {
            p->inject(chunk);
        }
        // Injected bytes are only queued for the window; without this call the controls would
        // still show their starting texts.
        QCoreApplication::processEvents();
        for (const QString& line : checks) {
            const auto [control, text] = Check(line);
            QCOMPARE(TextOf(*w.form, control), text);
        }
        // Bad, cut short and unknown replies are dropped silently: none of the rows may raise a
        // message box.
        QVERIFY(w.messages.isEmpty());
    }

    // The separator is the user's locale's, whichever it is.
    void separatorFollowsLocale() {
        // Set before the window is built, and not put back here: init() restores the Russian
        // locale for the next test.
        QLocale::setDefault(QLocale::c());
        Window w;
        w.port1->inject(Framed(QByteArray::fromHex("09 00 01 01 00 02 30 29 5C 8F 3D 85 01")));
        w.port1->inject(Framed(ReplyContent(52, Float(1.5f) + Float(5.75f) + Float(0) + Float(0))));
        QCoreApplication::processEvents();
        QCOMPARE(w.form->StringGrid3->cell(1, 2), QStringLiteral("0.07"));
        QCOMPARE(w.form->Edit7->text(), QStringLiteral("1.5"));
    }

    // The decoded values land in the record of their port only.
    void recordsApart() {
        Window w;
        w.port2->inject(Framed(ReplyContent(54, Float(2.25f))));
        w.port1->inject(Framed(ReplyContent(9, Bytes({0xE8, 0x03}))));
        QCoreApplication::processEvents();
        // Register 54 lands in composition[9], the same index as the grid row checked in replies.
        QCOMPARE(w.form->ReferenceRecord.composition[9], 2.25f);
        QCOMPARE(w.form->DeviceRecord.composition[9], 0.0f);
        QCOMPARE(w.form->DeviceRecord.pipeDiameter, 1000);
        QCOMPARE(w.form->ReferenceRecord.pipeDiameter, 0);
    }

    // A reply that arrives while a command runs (here: inside the write itself, as a blocking
    // write that reads the port does) is handled only after the command has returned.
    void packetWaitsForTheCommand() {
        Window w;
        w.port1->open();
        // The hook runs inside the port's write, so the complete reply is there before SendFrame
        // returns, the earliest moment it can come.
        w.port1->onWrite = [&](const QByteArray&) {
            w.port1->inject(Framed(ReplyContent(9, Bytes({0xE8, 0x03}))));
        };
        QString insideCommand;
        w.form->RunGuarded([&] {
            // A failing QVERIFY in a lambda leaves only the lambda. insideCommand would then stay
            // empty, and the comparison below would fail as well.
            QVERIFY(w.form->SendFrame(deln::Command::Read, 9, w.port1, nullptr, 0));
            insideCommand = w.form->StringGrid3->cell(1, 5);
        });
        QCOMPARE(insideCommand, QStringLiteral("Неизвестно"));
        QCOMPARE(w.form->StringGrid3->cell(1, 5), QStringLiteral("Неизвестно"));
        // The reply is received and waiting, not lost. The cell is still unchanged after the
        // command has returned, because only the event loop hands packets over.
        QCOMPARE(w.form->ComDataPacket1->pending(), std::size_t{1});
        QCoreApplication::processEvents();
        QCOMPARE(w.form->StringGrid3->cell(1, 5), QStringLiteral("1000"));
        QCOMPARE(w.form->ComDataPacket1->pending(), std::size_t{0});
    }

    // ---- guard, start-up, lost port

    void guardShowsTheText() {
        Window w;
        bool after = false;
        w.form->RunGuarded([] { throw std::runtime_error("Порт /dev/ttyS0 не открыт"); });
        // The second call shows that a caught error does not keep the guard from running later
        // commands.
        w.form->RunGuarded([&] { after = true; });
        QCOMPARE(w.messages, QStringList{"Порт /dev/ttyS0 не открыт"});
        QVERIFY(after);
    }

    void openAtStart_data() {
        // An empty text means that the port opens; otherwise opening fails with this text, which
        // must reach the user unchanged and once.
        QTest::addColumn<QString>("openError");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("port opens") << "" << QStringList{};
        QTest::newRow("no port") << "Порт /dev/ttyS0 не найден: No such file or directory"
                                 << QStringList{
                                        "Порт /dev/ttyS0 не найден: No such file or directory"};
    }
    void openAtStart() {
        QFETCH(QString, openError);
        QFETCH(QStringList, messages);
        Window w;
        w.port1->openError = openError.toStdString();
        w.form->OpenAtStart();
        QCOMPARE(w.messages, messages);
        QCOMPARE(w.port1->isOpen(), openError.isEmpty());
        QVERIFY(!w.port2->isOpen());
        // isOpen() alone would also be false after a failed attempt; the counter shows that
        // start-up does not even try the reference port.
        QCOMPARE(w.port2->opens, 0);
    }

    // The loss may be noticed in the middle of a command, where a message box would start a nested
    // event loop. The text is therefore held back until the event loop runs.
    void vanishedPortShowsOneMessageLater() {
        Window w;
        w.port1->open();
        w.port1->vanish("Связь с портом /dev/ttyUSB0 потеряна");
        QVERIFY(w.messages.isEmpty());  // not inside whatever was running
        QCoreApplication::processEvents();
        QCOMPARE(w.messages, QStringList{"Связь с портом /dev/ttyUSB0 потеряна"});
    }

    void lamps() {
        Window w;
        TForm1& f = *w.form;
        w.port1->open();
        w.port2->open();
        // Sending on the device port lights ComLed1 only; ComLed2 and ComLed5 must stay dark.
        // Bytes arriving on the reference port then light ComLed6.
        QVERIFY(f.SendFrame(deln::Command::Read, 52, w.port1, nullptr, 0));
        QVERIFY(f.ComLed1->isLit());
        QVERIFY(!f.ComLed2->isLit());
        QVERIFY(!f.ComLed5->isLit());
        w.port2->inject("x");
        QVERIFY(f.ComLed6->isLit());
        QVERIFY(!f.ComLed2->isLit());
        // QTRY_VERIFY keeps the event loop running while it waits, which the lamp needs to go out;
        // a plain QVERIFY would check too early.
        QTRY_VERIFY(!f.ComLed1->isLit());  // goes dark again by itself
    }

    // A write that the port refuses before a byte goes out lights nothing.
    void noLampForAClosedPort() {
        Window w;
        TForm1& f = *w.form;
        QVERIFY_THROWS_EXCEPTION(deln::PortError,
                                 f.SendFrame(deln::Command::Read, 52, w.port1, nullptr, 0));
        QVERIFY(!f.ComLed1->isLit());
    }

    // ---- port settings

    void applySettings_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("baud");
        // The counts include the test's own open(). A new name on an open port therefore gives 2
        // opens and 1 close, while a new speed leaves 1 and 0, as it is applied without closing.
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("closes");
        QTest::newRow("open port, new name: closed and opened")
            << true << "ttyUSB0" << 4800 << 2 << 1;
        QTest::newRow("open port, new speed: stays open") << true << "ttyS0" << 9600 << 1 << 0;
        QTest::newRow("closed port, new name: stays closed")
            << false << "ttyUSB0" << 4800 << 0 << 0;
        QTest::newRow("nothing changed") << true << "ttyS0" << 4800 << 1 << 0;
    }
    void applySettings() {
        QFETCH(bool, open);
        QFETCH(QString, name);
        QFETCH(int, baud);
        QFETCH(int, opens);
        QFETCH(int, closes);
        MemoryPort port(deln::DevicePortSettings("ttyS0"));
        if (open) {
            port.open();
        }
        deln::PortSettings s = port.settings();
        s.name = name;
        s.baudRate = baud;
        port.setSettings(s);
        QCOMPARE(port.settings(), s);
        QCOMPARE(port.isOpen(), open);
        QCOMPARE(port.opens, opens);
        QCOMPARE(port.closes, closes);
    }

    // "Параметры связи": OK applies the dialog's choice at once, Cancel changes nothing, a port
    // that will not open on its new name reports it through the guard.
    void settingsDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("newNameFails");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("messages");
        QTest::newRow("OK") << true << false << "/dev/pts/77" << 9600 << true << 0;
        QTest::newRow("Cancel") << false << false << "ttyS0" << 4800 << true << 0;
        // The new settings are kept although the port cannot open with them: it has the new name
        // and speed, is closed, and one message tells why.
        QTest::newRow("OK, new port missing")
            << true << true << "/dev/pts/77" << 9600 << false << 1;
    }
    void settingsDialog() {
        QFETCH(bool, accept);
        QFETCH(bool, newNameFails);
        QFETCH(QString, name);
        QFETCH(int, baud);
        QFETCH(bool, open);
        QFETCH(int, messages);
        Window w;
        w.port1->open();
        // Set after the first open(), so that only the reopening on the new name fails.
        if (newNameFails) {
            w.port1->openError = "Порт /dev/pts/77 не найден";
        }
        bool seen = false;
        // Queued before the menu item is triggered, because trigger() does not return until the
        // modal dialog is closed. The dialog's own event loop runs this step. `seen` fails the
        // test if no dialog was there.
        QTimer::singleShot(0, w.form.get(), [&] {
            auto* dialog =
                qobject_cast<deln::PortSettingsDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            seen = true;
            dialog->findChild<QComboBox*>("PortName")->setEditText("/dev/pts/77");
            dialog->findChild<QComboBox*>("BaudRate")->setEditText("9600");
            if (accept) {
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        w.form->N15->trigger();
        QVERIFY(seen);
        QCOMPARE(w.port1->name(), name);
        QCOMPARE(w.port1->settings().baudRate, baud);
        QCOMPARE(w.port1->isOpen(), open);
        QCOMPARE(w.messages.size(), messages);
        // The menu item belongs to the device port; the reference port keeps its name whatever was
        // chosen.
        QCOMPARE(w.port2->name(), QStringLiteral("ttyS0"));
    }

    // A speed that the open port refuses is reported through the default error display, and
    // the port keeps the speed it runs with.
    void refusedSettingReported() {
        Window w;
        w.port1->open();
        w.port1->refusedBaud = 9600;
        // Only speed and parity change. The name stays the same, so the port is not reopened and
        // the refusal comes from the running port.
        QTimer::singleShot(0, w.form.get(), [] {
            auto* dialog =
                qobject_cast<deln::PortSettingsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            dialog->findChild<QComboBox*>("BaudRate")->setEditText("9600");
            dialog->findChild<QComboBox*>("Parity")->setCurrentIndex(1);
            dialog->accept();
        });
        w.form->N15->trigger();
        QCOMPARE(w.messages,
                 QStringList{"Порт ttyS0 не принял настройки: скорость 9600 (Invalid argument)"});
        // The settings must tell what the port really runs with, so the refused 9600 is not stored
        // while the parity chosen along with it is.
        QCOMPARE(w.port1->settings().baudRate, 4800);
        QCOMPARE(w.port1->settings().parity, QSerialPort::EvenParity);  // the rest is taken
        QVERIFY(w.port1->isOpen());
    }

    // The dialog offers every setting and hands back what was chosen.
    void dialogChoices() {
        deln::PortSettings start = deln::ReferencePortSettings("ttyS0");
        deln::PortSettingsDialog dialog(start);
        // Opening the dialog and changing nothing must give back equal settings, otherwise a plain
        // OK would alter the port.
        QCOMPARE(dialog.settings(), start);
        // Chooses by list index, not by typed text, so a choice missing from the box fails here
        // with its name in the message.
        auto set = [&](const char* box, const QString& text) {
            auto* b = dialog.findChild<QComboBox*>(box);
            QVERIFY(b != nullptr);
            const int index = b->findText(text);
            QVERIFY2(index >= 0, qPrintable(text));
            b->setCurrentIndex(index);
        };
        set("DataBits", "7");
        set("StopBits", "2");
        set("Parity", "Чёт");
        set("FlowControl", "Нет");
        dialog.findChild<QComboBox*>("PortName")->setEditText("  /dev/serial/by-id/usb-x  ");
        const deln::PortSettings s = dialog.settings();
        // Spaces around a typed name are cut off, as they would make it a different path.
        QCOMPARE(s.name, QStringLiteral("/dev/serial/by-id/usb-x"));
        // The speed was not touched in the dialog, so it still comes from the settings passed in.
        QCOMPARE(s.baudRate, 9600);
        QCOMPARE(s.dataBits, QSerialPort::Data7);
        QCOMPARE(s.stopBits, QSerialPort::TwoStop);
        QCOMPARE(s.parity, QSerialPort::EvenParity);
        QCOMPARE(s.flowControl, QSerialPort::NoFlowControl);
        // An emptied name keeps the port's name.
        dialog.findChild<QComboBox*>("PortName")->setEditText("");
        QCOMPARE(dialog.settings().name, QStringLiteral("ttyS0"));
    }

    void portNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");
        QTest::newRow("plain name") << "ttyS0"
                                    << "/dev/ttyS0";
        // A bare name gets "/dev/" in front whatever it looks like; a full path is left as it is.
        QTest::newRow("COM1 is no Linux name") << "COM1"
                                               << "/dev/COM1";
        QTest::newRow("full path") << "/dev/pts/5"
                                   << "/dev/pts/5";
    }
    void portNames() {
        QFETCH(QString, name);
        QFETCH(QString, location);
#ifdef Q_OS_WIN
        // QSKIP leaves the function, so the comparisons below, which expect Linux names, do not
        // run on Windows.
        QSKIP("Windows keeps port names as they are");
#endif
        QCOMPARE(deln::SystemLocation(name), location);
        QCOMPARE(deln::FirstSerialPortName(), QStringLiteral("ttyS0"));
    }
};

// Supplies main() with an application object and runs the slots. The .moc include after it is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(SerialTest)
#include "serial_test.moc"
