// Soak: the window on a real pseudo-terminal while a meter sends a long stream of replies, with a
// share of faults: wrong checksums, noise between replies, packets far longer than the framer
// keeps, and replies split across arrivals. Every good reply is decoded and shown, in order, and
// no bad one is; the resident memory after the run stays within 1 MiB of its level after the
// first thousand replies.
//
// DELN_SOAK_REPLIES sets the length of the stream: 50000 unless set, a few seconds; the long run
// of a million is in tests/e2e/README.md.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/widgets/string_grid.h"
#include "link/bytes.h"
#include "link/frame.h"
#include "link/registers.h"
#include "service/port/qt_serial_port.h"

namespace {

constexpr int kBaselineReplies = 1000;
constexpr qint64 kMiB = 1024 * 1024;

std::uint64_t Mix(std::uint64_t x) {  // splitmix64: the fault of each reply, by its number
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// What happens to reply number i (its value is i): a share of wrong checksums, of noise before
// it, of an overlong packet before it, and of replies written in two pieces with a pause.
struct Fate {
    bool badChecksum;
    bool noise;
    bool overlong;
    bool split;
};

Fate FateOf(std::uint32_t i) {
    const std::uint64_t r = Mix(i);
    return {r % 100 < 10, (r >> 8) % 100 < 30, (r >> 16) % 1000 < 5, (r >> 24) % 100 < 5};
}

std::uint8_t NotV(std::uint64_t r) {
    const auto b = static_cast<std::uint8_t>(r);
    return b == 'V' ? 0 : b;  // so nothing but a real marker starts a packet
}

// The bytes the meter puts on the line for reply number i.
std::vector<std::uint8_t> LineBytes(std::uint32_t i, const Fate& fate) {
    std::vector<std::uint8_t> out;
    std::uint64_t r = Mix(i ^ 0xA5A5A5A5U);
    if (fate.noise) {
        for (int n = 1 + static_cast<int>(r % 8); n > 0; --n) {
            r = Mix(r);
            out.push_back(NotV(r));
        }
    }
    if (fate.overlong) {
        // Longer than the framer's buffer: dropped whole, or cut off and its rest taken as noise.
        out.insert(out.end(), deln::kStartMarker.begin(), deln::kStartMarker.end());
        out.push_back(0xFF);  // a length no packet of this size can have
        out.push_back(0xFF);
        for (int n = 0; n < 1100; ++n) {
            r = Mix(r);
            out.push_back(NotV(r));
        }
        out.insert(out.end(), deln::kStopMarker.begin(), deln::kStopMarker.end());
    }
    std::vector<std::uint8_t> value;
    deln::AppendI32(value, static_cast<std::int32_t>(i));
    std::vector<std::uint8_t> frame =
        deln::BuildFrame(1, deln::Command::Read, deln::reg::kDayStart, value);
    if (fate.badChecksum) {
        frame[frame.size() - deln::kStopMarker.size() - 2] ^= 0x5A;  // the checksum's low byte
    }
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

qint64 ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

// The meter's end of a pseudo-terminal, written by a thread of its own as a meter writes at its
// own pace, blocking while the line is full.
class StreamingMeter {
  public:
    StreamingMeter() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            if (const char* name = ::ptsname(master_)) {
                path_ = QString::fromLocal8Bit(name);
            }
        }
    }
    ~StreamingMeter() {
        stop_ = true;
        if (writer_.joinable()) {
            writer_.join();
        }
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    StreamingMeter(const StreamingMeter&) = delete;
    StreamingMeter& operator=(const StreamingMeter&) = delete;

    QString slavePath() const { return path_; }

    void start(std::uint32_t replies) {
        writer_ = std::thread([this, replies] { run(replies); });
    }
    std::uint32_t sent() const { return sent_; }
    bool failed() const { return failed_; }

  private:
    bool writeAll(const std::uint8_t* data, std::size_t size) {
        while (size > 0 && !stop_) {
            pollfd p{master_, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            const ssize_t n = ::write(master_, data, size);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            }
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
            }
        }
        return size == 0;
    }

    void run(std::uint32_t replies) {
        for (std::uint32_t i = 1; i <= replies && !stop_; ++i) {
            const Fate fate = FateOf(i);
            const std::vector<std::uint8_t> bytes = LineBytes(i, fate);
            const std::size_t cut = fate.split ? bytes.size() - 20 : bytes.size();
            if (!writeAll(bytes.data(), cut)) {
                failed_ = true;
                return;
            }
            if (cut < bytes.size()) {
                // The reader most likely takes the first piece on its own.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                if (!writeAll(bytes.data() + cut, bytes.size() - cut)) {
                    failed_ = true;
                    return;
                }
            }
            sent_ = i;
        }
    }

    int master_ = -1;
    QString path_;
    std::thread writer_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<std::uint32_t> sent_{0};
};

}  // namespace

class SoakTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void streamOfRepliesWithFaults() {
        const std::uint32_t replies = qEnvironmentVariableIsSet("DELN_SOAK_REPLIES")
                                          ? qEnvironmentVariable("DELN_SOAK_REPLIES").toUInt()
                                          : 50000;
        QVERIFY(replies > 2 * kBaselineReplies);
        StreamingMeter meter;
        QVERIFY(!meter.slavePath().isEmpty());
        TForm1 form(new deln::QtSerialPort(deln::DevicePortSettings(meter.slavePath())),
                    new deln::QtSerialPort(deln::ReferencePortSettings(QStringLiteral("ttyS0"))));
        QStringList messages;
        form.SetMessageHook([&](const QString& text) { messages << text; });
        form.OpenAtStart();
        QVERIFY(form.ComPort1->isOpen());
        form.show();

        // The values shown in "Начало сут", checked against the replies that were good, in order.
        const int row = deln::param_row::kDayStart;
        std::uint32_t expected = 0;  // the last good reply seen
        std::uint32_t shown = 0;
        QString wrong;
        qint64 baseline = -1;
        QObject::connect(form.StringGrid3, &QTableWidget::itemChanged, &form,
                         [&](QTableWidgetItem* item) {
                             if (item->row() != row || item->column() != 1 || !wrong.isEmpty()) {
                                 return;
                             }
                             // The next good reply after the last one shown.
                             std::uint32_t next = expected + 1;
                             while (FateOf(next).badChecksum) {
                                 ++next;
                             }
                             if (item->text() != QString::number(next)) {
                                 wrong = QStringLiteral("shown %1, the next good reply is %2")
                                             .arg(item->text())
                                             .arg(next);
                                 return;
                             }
                             expected = next;
                             if (++shown == kBaselineReplies) {
                                 baseline = ResidentBytes();
                             }
                         });
        // Arrivals that end inside a packet: replies really came in pieces.
        int splitArrivals = 0;
        QObject::connect(
            form.ComPort1, &deln::SerialPort::received, &form, [&](const QByteArray& bytes) {
                splitArrivals += bytes.lastIndexOf("VARNHEADER") > bytes.lastIndexOf("VARNFOOTER");
            });

        QElapsedTimer clock;
        clock.start();
        meter.start(replies);
        // The last reply may be a bad one: done when every good reply up to it is shown.
        std::uint32_t lastGood = replies;
        while (FateOf(lastGood).badChecksum) {
            --lastGood;
        }
        // Waits as long as the stream moves; a stream that stops moving for half a minute fails.
        bool done = false;
        for (;;) {
            const std::uint32_t before = expected;
            done = QTest::qWaitFor(
                [&] {
                    return expected == lastGood || !wrong.isEmpty() || meter.failed() ||
                           expected != before;
                },
                30000);
            if (!done || expected == lastGood || !wrong.isEmpty() || meter.failed()) {
                done = done && expected == lastGood;
                break;
            }
        }
        const qint64 elapsed = clock.elapsed();
        QTest::qWait(200);  // anything after the last reply would show now
        const qint64 resident = ResidentBytes();
        std::uint32_t bad = 0;
        for (std::uint32_t i = 1; i <= replies; ++i) {
            bad += FateOf(i).badChecksum ? 1 : 0;
        }

        qInfo(
            "soak: %u replies (%u with a wrong checksum) sent in %lld ms; %u good ones shown, "
            "%u lost; %d arrivals ended inside a packet; resident %.2f MiB after the first %d "
            "replies, %.2f MiB at the end (%+.3f MiB)",
            meter.sent(), bad, elapsed, shown, lastGood - expected, splitArrivals,
            static_cast<double>(baseline) / kMiB, kBaselineReplies,
            static_cast<double>(resident) / kMiB, static_cast<double>(resident - baseline) / kMiB);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY(!meter.failed());
        QVERIFY2(
            done,
            qPrintable(QStringLiteral("only %1 of %2 replies shown").arg(expected).arg(lastGood)));
        QCOMPARE(meter.sent(), replies);
        QCOMPARE(form.StringGrid3->cell(1, row), QString::number(lastGood));
        QVERIFY(splitArrivals > 0);
        QCOMPARE(messages, QStringList{});
        QVERIFY(baseline > 0 && resident > 0);
        QVERIFY2(resident - baseline <= kMiB,
                 qPrintable(
                     QStringLiteral("resident memory grew by %1 bytes").arg(resident - baseline)));
    }
};

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
