// The trend's recording holds only what was measured: a reply dropped in a poll or a reference
// poll stopped leaves empty cells rather than the last value again, the serial number goes
// only with the number it was read under, and the month is the window's.

#include <QTemporaryDir>
#include <QTest>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "app/trend/trend_feed.h"
#include "link/decode.h"
#include "link/registers.h"
#include "service/session/meter_line.h"
#include "trend/recording.h"

namespace {

using Clock = std::chrono::system_clock;

constexpr std::size_t kSpeed = 0;
constexpr std::size_t kRate = 4;
constexpr std::size_t kMonth = 6;
constexpr std::size_t kReferenceSpeed = 7;

// Two meter lines feeding a trend that records into a fresh folder, one second a poll.
struct Feed {
    Feed() {
        feed.SetClock([this] { return now; });
        feed.SetMeterNumber([this] { return number; });
        feed.StartRecording(path);
    }

    void Point(deln::MeterLine& line, float speed, std::uint64_t pass) {
        deln::DecodeResult r;
        r.accepted = true;
        r.reg = deln::reg::kLastPoint;
        r.lastPoint = std::array<float, 4>{speed, 10, 20, 30};
        line.Accept(r, deln::ReplyOrigin{pass, 0, 0});
    }

    void Serial(std::uint16_t serial, std::uint64_t pass) {
        device.Record().serialNumber = serial;
        deln::DecodeResult r;
        r.accepted = true;
        r.reg = deln::reg::kSerialNumber;
        device.Accept(r, deln::ReplyOrigin{pass, 0, 0});
    }

    // The poll's last reply: rate, daily and third totals.
    void Flows(float rate, float daily, float third, std::uint64_t pass) {
        for (const auto& [at, value] : {std::pair{0, rate}, {4, daily}, {8, third}}) {
            const auto bits = std::bit_cast<std::uint32_t>(value);
            for (int i = 0; i < 4; ++i) {
                device.Record().flows[static_cast<std::size_t>(at + i)] =
                    static_cast<std::uint8_t>(bits >> (8 * i));
            }
        }
        now += std::chrono::seconds(1);
        deln::DecodeResult r;
        r.accepted = true;
        r.reg = deln::reg::kFlows;
        device.Accept(r, deln::ReplyOrigin{pass, 0, 0});
    }

    deln::Recording Read() {
        feed.StopRecording();
        return deln::ReadRecording(path.toStdString());
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("trend.csv"));
    deln::MeterLine device{deln::PortRole::Device, ""};
    deln::MeterLine reference{deln::PortRole::Reference, ""};
    deln::TrendFeed feed{device, reference};
    QString number = QStringLiteral("1");
    Clock::time_point now = Clock::time_point(std::chrono::seconds(1'800'000'000));
};

}  // namespace

class TrendFeedTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The register-52 reply of the second poll is dropped: its cells are empty, the flows
    // that came are there; the drawn series keeps its last value.
    void droppedReply() {
        Feed f;
        f.Point(f.device, 5.5F, 1);
        f.Flows(12, 1002, 30004, 1);
        f.Flows(13, 1003, 30004, 2);
        f.Point(f.device, 6.5F, 3);
        f.Flows(14, 1004, 30004, 3);
        QCOMPARE(f.feed.Buffer().ValueAt(kSpeed, 1), 5.5F);
        const deln::Recording r = f.Read();
        QCOMPARE(r.samples.size(), std::size_t{3});
        QCOMPARE(r.samples[0].values[kSpeed], 5.5F);
        QVERIFY(std::isnan(r.samples[1].values[kSpeed]));
        QVERIFY(std::isnan(r.samples[1].values[kSpeed + 3]));
        QCOMPARE(r.samples[1].values[kRate], 13.0F);
        QCOMPARE(r.samples[2].values[kSpeed], 6.5F);
    }

    // The reference answered once, then its poll stopped: one line has its speed.
    void stoppedReferencePoll() {
        Feed f;
        f.Flows(12, 1002, 30004, 1);
        f.Point(f.reference, 4.25F, 0);
        f.Flows(12, 1002, 30004, 2);
        f.Flows(12, 1002, 30004, 3);
        const deln::Recording r = f.Read();
        QCOMPARE(r.samples.size(), std::size_t{3});
        QVERIFY(std::isnan(r.samples[0].values[kReferenceSpeed]));
        QCOMPARE(r.samples[1].values[kReferenceSpeed], 4.25F);
        QVERIFY(std::isnan(r.samples[2].values[kReferenceSpeed]));
        QVERIFY(std::isnan(r.samples[2].values[kReferenceSpeed + 3]));
    }

    // The month is the third total plus the daily one, as the window's "Месячный" shows it.
    void monthAsShown() {
        Feed f;
        f.Flows(12, 1002, 30004, 1);
        const deln::Recording r = f.Read();
        QCOMPARE(r.samples.at(0).values[kMonth], 31006.0F);
    }

    // The serial number read under 1 is not written beside 2, nor is one that answers the pass
    // begun under 1 after the change; a pass under 2 reads it again.
    void changedNumber() {
        Feed f;
        f.Serial(1234, 1);
        f.Flows(12, 1002, 30004, 1);
        f.number = QStringLiteral("2");
        f.feed.NumberChanged();
        f.Flows(12, 1002, 30004, 1);
        f.Serial(1234, 1);  // late, from the pass under 1
        f.Flows(12, 1002, 30004, 2);
        f.Serial(5678, 2);
        f.Flows(12, 1002, 30004, 2);
        f.number = QStringLiteral("1");  // typed back without a read: still unknown
        f.feed.NumberChanged();
        f.Flows(12, 1002, 30004, 3);
        const deln::Recording r = f.Read();
        QCOMPARE(r.samples.size(), std::size_t{5});
        const char* serials[] = {"1234", "", "", "5678", ""};
        const char* numbers[] = {"1", "2", "2", "2", "1"};
        for (std::size_t i = 0; i < r.samples.size(); ++i) {
            QCOMPARE(r.samples[i].serialNumber, std::string(serials[i]));
            QCOMPARE(r.samples[i].meterNumber, std::string(numbers[i]));
        }
    }
};

QTEST_MAIN(TrendFeedTest)
#include "trend_feed_test.moc"
