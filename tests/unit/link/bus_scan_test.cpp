/*
 * Checks the scan that asks a range of device numbers on a line for their serial number and then
 * asks those that answered for their version. BusScan sends through a function it is given and
 * learns of replies and of time from its callers, so the tests pass in time points and nothing
 * sleeps. Port records and judges the requests; Line adds meters and plays the events in time
 * order until the scan ends. Other tests call Start, Packet, Tick and Stop by hand to fix single
 * steps, among them late replies, a held line and a failing port.
 */
#include "link/bus_scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "link/bytes.h"
#include "link/frame.h"
#include "replies.h"

namespace deln {
namespace {

using namespace std::chrono_literals;
using Clock = BusScan::Clock;
using test::ReplyContent;

constexpr Clock::time_point kT0{};
constexpr std::uint8_t kSerial = 1;
constexpr std::uint8_t kVersion = 2;

// (device number, register) of one request.
using Sent = std::pair<int, int>;

std::vector<std::uint8_t> SerialReply(std::uint8_t number, std::uint16_t serial) {
    std::vector<std::uint8_t> value;
    AppendU16(value, serial);
    return ReplyContent(kSerial, value, number);
}

std::vector<std::uint8_t> VersionReply(std::uint8_t number, MeterVersion v) {
    return ReplyContent(kVersion, {v.major, v.minor}, number);
}

// Records what the scan sends; refuses the requests to one device number (all of them, or those
// for one register), or throws for one.
struct Port {
    // Requests in the order they were taken. A refused one is recorded too, one that throws is
    // not.
    std::vector<Sent> sent;
    int heldAt = -1;
    int heldReg = -1;
    int throwAt = -1;

    // The function keeps a pointer to this Port, which must stay in place as long as the scan can
    // send.
    BusScan::SendFrameFn Fn() {
        return [this](const std::vector<std::uint8_t>& frame) {
            const int number = frame.at(kFrameDevice);
            const int reg = frame.at(kFrameRegister);
            // Exactly a read request, nothing else.
            EXPECT_EQ(frame, BuildFrame(frame[kFrameDevice], Command::Read, frame[kFrameRegister]));
            if (number == throwAt) {
                throw std::runtime_error("port closed");
            }
            sent.emplace_back(number, reg);
            // True means written, false a held line. With heldAt 2 and heldReg 2 the request (2,
            // 1) passes and (2, 2) is refused; with heldReg -1 both are refused.
            return number != heldAt || (heldReg >= 0 && reg != heldReg);
        };
    }
};

// ---- time-out per baud rate ----

TEST(ScanTimeout, PerBaudRate) {
    // 31 + 33 bytes of 10 bits on the wire, plus 50 ms, rounded up to whole milliseconds.
    const std::pair<int, long long> cases[] = {
        {1200, 584},
        {2400, 317},
        {4800, 184},
        {9600, 117},
        {19200, 84},
        {57600, 62},
        {115200, 56},
        {50, 12850},
        // no rate, or a nonsense one, is taken as the slowest: a long wait, never an endless one
        {0, 12850},
        {-9600, 12850},
    };
    // At 4800 baud 640 bits take 133.3 ms; with the 50 ms that is 183.3, so 184. At 50 baud it is
    // 12800 + 50 = 12850.
    for (const auto& [baud, ms] : cases) {
        EXPECT_EQ(ScanTimeout(baud).count(), ms) << baud << " baud";
    }
}

TEST(ScanTimeout, WireTimeAndLimit) {
    EXPECT_EQ(WireTime(31, 4800), 64584us);  // 64583.3 µs, rounded up
    EXPECT_EQ(WireTime(0, 4800), 0us);
    EXPECT_EQ(WireTime(48, 4800), 100ms);
    EXPECT_EQ(ScanTimeLimit(100, 4800), 18400ms);
    // The third argument adds waits beyond the 100 numbers: 103 of 184 ms each.
    EXPECT_EQ(ScanTimeLimit(100, 4800, 3), 103 * 184ms);
    EXPECT_EQ(ScanTimeLimit(-5, 4800), 0ms);
}

// ---- whole scans against meters that answer after a delay ----

struct FakeMeter {
    std::uint16_t serial = 0;
    MeterVersion version;
    std::chrono::milliseconds delay = 10ms;
};

// A line with meters on it and a fake clock: runs a scan event by event until it ends.
struct Line {
    std::map<int, FakeMeter> meters;
    Port port;
    Clock::time_point now = kT0;
    // Replies under way, by arrival time, so begin() is the next to come; replies due at the same
    // moment can stand together.
    std::multimap<Clock::time_point, std::vector<std::uint8_t>> inFlight;
    BusScan scan;
    int events = 0;

    // The sender captures this before heldAt and heldReg are set. That works because the
    // constructor of the scan sends nothing; requests begin with Start in Run.
    Line(int first, int last, std::map<int, FakeMeter> on, int heldAt = -1, int heldReg = -1)
        : meters(std::move(on)), scan(first, last, 4800, Sender()) {
        port.heldAt = heldAt;
        port.heldReg = heldReg;
    }

    // Passes the request through the port, then puts the meter's reply in flight. It holds a
    // pointer to this Line, so a Line must not be copied or moved while its scan is used.
    BusScan::SendFrameFn Sender() {
        return [this](const std::vector<std::uint8_t>& frame) {
            // The result is an optional; Port gives it a value straight away, so value() does not
            // throw here.
            const bool written = port.Fn()(frame).value();
            const auto meter = meters.find(frame[kFrameDevice]);
            if (written && meter != meters.end()) {
                const FakeMeter& m = meter->second;
                inFlight.emplace(now + m.delay, frame[kFrameRegister] == kSerial
                                                    ? SerialReply(frame[kFrameDevice], m.serial)
                                                    : VersionReply(frame[kFrameDevice], m.version));
            }
            return written;
        };
    }

    // Moves the clock to whichever comes first, the next reply or the deadline, and tells the
    // scan. A reply due exactly at the deadline goes first. The limit of 10000 events turns a scan
    // that does not end into a failed assertion after the loop.
    void Run() {
        scan.Start(now);
        for (; !scan.Ended() && events < 10000; ++events) {
            const auto deadline = scan.Deadline();
            ASSERT_TRUE(deadline.has_value()) << "a running scan always waits for something";
            if (!inFlight.empty() && inFlight.begin()->first <= *deadline) {
                now = inFlight.begin()->first;
                // Copied and erased before Packet, because Packet may send the next request and so
                // add to inFlight.
                const auto reply = inFlight.begin()->second;
                inFlight.erase(inFlight.begin());
                scan.Packet(reply, now);
            } else {
                now = *deadline;
                scan.Tick(now);
            }
        }
        ASSERT_TRUE(scan.Ended());
    }
};

std::vector<Sent> Serials(int first, int last) {
    std::vector<Sent> out;
    for (int n = first; n <= last; ++n) {
        out.emplace_back(n, kSerial);
    }
    return out;
}

TEST(BusScan, ScansOfALine) {
    // 184 + 30 = 214 ms: number 2 is asked at 184 ms and answers at 398, while number 3 has the
    // line from 368 to 552. Its version is therefore asked at 552, and that reply comes late as
    // well, at 766, while 4 is asked.
    const auto late = ScanTimeout(4800) + 30ms;  // answers while the next number is asked
    struct Case {
        const char* name;
        std::map<int, FakeMeter> meters;
        std::vector<Sent> sent;
        std::vector<FoundMeter> found;
        std::string status;
    };
    const Case cases[] = {
        {"no meter", {}, Serials(1, 5), {}, "Приборы не найдены"},
        {"meters 2 and 4, each asked its version after its serial number",
         {{2, {1207, {3, 14}}}, {4, {4711, {1, 0}}}},
         {{1, 1}, {2, 1}, {2, 2}, {3, 1}, {4, 1}, {4, 2}, {5, 1}},
         {{2, 1207, MeterVersion{3, 14}}, {4, 4711, MeterVersion{1, 0}}},
         "Найдено приборов: 2"},
        {"a late meter is found under its own number, not the next",
         {{2, {1207, {3, 14}, late}}},
         {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {4, 1}, {5, 1}},
         {{2, 1207, MeterVersion{3, 14}}},
         "Найдено приборов: 1"},
        {"the last number answers: its version is read before the scan ends",
         {{5, {99, {2, 1}, 20ms}}},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}},
         {{5, 99, MeterVersion{2, 1}}},
         "Найдено приборов: 1"},
    };
    for (const Case& c : cases) {
        Line line(1, 5, c.meters);
        line.Run();
        EXPECT_EQ(line.scan.State(), ScanState::Finished) << c.name;
        EXPECT_EQ(line.port.sent, c.sent) << c.name;
        EXPECT_EQ(line.scan.Found(), c.found) << c.name;
        EXPECT_EQ(line.scan.StatusText().Compose(), c.status) << c.name;
        // Counts device numbers, not requests: still 5 when the two meters make it seven requests.
        EXPECT_EQ(line.scan.NumbersDone(), 5) << c.name;
        EXPECT_EQ(line.scan.NumbersTotal(), 5) << c.name;
        EXPECT_FALSE(line.scan.Deadline().has_value()) << c.name;
    }
}

TEST(BusScan, SilentNumbersWaitTheirTimeOutAnswersEndTheWaitEarly) {
    Line silent(1, 5, {});
    silent.Run();
    EXPECT_EQ(silent.now - kT0, 5 * ScanTimeout(4800));

    Line answering(1, 1, {{1, {7, {1, 1}, 10ms}}});
    answering.Run();
    EXPECT_EQ(answering.now - kT0, 20ms);  // serial number and version, 10 ms each
}

TEST(BusScan, FoundListIsOrderedByNumber) {
    // Meter 3 answers late, after meter 4 was found: the list still reads 3, 4.
    Line line(1, 6, {{3, {30, {1, 3}, ScanTimeout(4800) + 5ms}}, {4, {40, {1, 4}, 1ms}}});
    // Number 3 is asked at 368 ms and answers at 557; number 4 is asked at 552 and answers at 553.
    line.Run();
    ASSERT_EQ(line.scan.Found().size(), 2u);
    EXPECT_EQ(line.scan.Found()[0].number, 3);
    EXPECT_EQ(line.scan.Found()[1].number, 4);
    EXPECT_EQ(line.scan.Found()[0].VersionText(), "1.3");
}

// ---- replies taken one by one ----

class ScanSteps : public ::testing::Test {
  protected:
    // Declared before scan, since members are built in this order and scan takes its function from
    // port.
    Port port;
    BusScan scan{1, 5, 4800, port.Fn()};
    const std::chrono::milliseconds timeout = ScanTimeout(4800);
};

TEST_F(ScanSteps, WhichRepliesCount) {
    scan.Start(kT0);
    ASSERT_EQ(port.sent, (std::vector<Sent>{{1, 1}}));

    auto bad = SerialReply(1, 1207);
    bad.back() ^= 1;  // checksum
    scan.Packet(bad, kT0 + 5ms);
    scan.Packet(SerialReply(4, 444), kT0 + 6ms);               // not asked yet
    scan.Packet(SerialReply(200, 200), kT0 + 7ms);             // outside the range
    scan.Packet(VersionReply(1, {9, 9}), kT0 + 8ms);           // version of a meter not found
    scan.Packet(ReplyContent(9, {0xE8, 0x03}, 1), kT0 + 9ms);  // another register
    scan.Packet({}, kT0 + 9ms);
    EXPECT_TRUE(scan.Found().empty());
    EXPECT_EQ(port.sent.size(), 1u) << "none of them ended the wait for number 1";

    scan.Tick(kT0 + timeout - 1ms);
    EXPECT_EQ(port.sent.size(), 1u) << "the wait is the whole time-out";
    scan.Tick(kT0 + timeout);
    EXPECT_EQ(port.sent.back(), Sent(2, 1));
    EXPECT_EQ(scan.NumbersDone(), 1);

    // Number 1 answers while 2 is asked: it counts for 1, and 2 is still waited for.
    scan.Packet(SerialReply(1, 1207), kT0 + timeout + 20ms);
    EXPECT_EQ(scan.Found(), (std::vector<FoundMeter>{{1, 1207, std::nullopt}}));
    EXPECT_EQ(scan.Found()[0].VersionText(), "");
    // The version request waits its turn: one request is on the line at a time, and the one to
    // number 2 is still open.
    EXPECT_EQ(port.sent.size(), 2u);

    scan.Tick(kT0 + 2 * timeout);
    EXPECT_EQ(port.sent.back(), Sent(1, 2)) << "the version of 1 before number 3";
    // A version answer from number 1 is the one waited for now, so number 3 is asked at once, at 2
    // * timeout + 10 ms, and the next deadline counts from there.
    scan.Packet(VersionReply(1, {4, 2}), kT0 + 2 * timeout + 10ms);
    EXPECT_EQ(scan.Found()[0].version, (MeterVersion{4, 2}));
    EXPECT_EQ(port.sent.back(), Sent(3, 1)) << "the answer ended the wait";

    // The early reply from 4 was not kept: 4 is found only when it answers after its request.
    scan.Tick(kT0 + 2 * timeout + 10ms + timeout);
    EXPECT_EQ(port.sent.back(), Sent(4, 1));
    EXPECT_EQ(scan.Found().size(), 1u);
}

TEST_F(ScanSteps, ALateTickSendsOneRequest) {
    scan.Start(kT0);
    // Nine further waits would fit in this delay, yet number 2 alone is asked: a number must get
    // its own wait after its request goes out.
    scan.Tick(kT0 + 10 * timeout);
    EXPECT_EQ(port.sent, (std::vector<Sent>{{1, 1}, {2, 1}}));
    // Counted from the missed deadline, the new wait would have ended at 2 time-outs, long past;
    // so no more than kScanCatchUp is taken off it.
    EXPECT_EQ(scan.Deadline(), kT0 + 11 * timeout - kScanCatchUp)
        << "a long-late tick gives the next number nearly its whole wait";
    EXPECT_EQ(scan.StatusText().Compose(), "Опрос прибора № 2");
}

TEST_F(ScanSteps, TimerLatenessDoesNotAddUp) {
    // Every tick 2 ms after its deadline: each wait counts from the deadline that was missed,
    // so the five numbers end five time-outs after the start, not five time-outs plus 10 ms.
    scan.Start(kT0);
    std::vector<Clock::time_point> deadlines;
    while (const auto deadline = scan.Deadline()) {
        deadlines.push_back(*deadline);
        // Tick at 186 ms for the deadline 184: the next one is 368, not 370.
        scan.Tick(*deadline + 2ms);
    }
    EXPECT_EQ(scan.State(), ScanState::Finished);
    EXPECT_EQ(port.sent, Serials(1, 5));
    std::vector<Clock::time_point> expected;
    for (int k = 1; k <= 5; ++k) {
        expected.push_back(kT0 + k * timeout);
    }
    EXPECT_EQ(deadlines, expected);
}

// ---- stop, held line, port error ----

TEST(BusScanStop, EndsWithinOneTimeOut) {
    struct Case {
        const char* name;
        bool replyAfterStop;
    };
    for (const Case& c : {Case{"the wait runs out", false}, Case{"the reply comes", true}}) {
        Port port;
        BusScan scan(1, 100, 4800, port.Fn());
        const auto timeout = scan.Timeout();
        scan.Start(kT0);
        // Three silent numbers pass, which puts the request to number 4 on the line at 3
        // time-outs.
        scan.Tick(kT0 + timeout);
        scan.Tick(kT0 + 2 * timeout);
        scan.Tick(kT0 + 3 * timeout);
        ASSERT_EQ(port.sent.back(), Sent(4, 1));

        // The open request is still waited for; the state turns to Stopped with its reply or at
        // its time-out.
        scan.Stop();
        EXPECT_EQ(scan.State(), ScanState::Stopping) << c.name;
        EXPECT_EQ(scan.StatusText().Compose(), "Остановка поиска ...") << c.name;
        if (c.replyAfterStop) {
            // This reply still enters the found list, but its version is not asked for.
            scan.Packet(SerialReply(4, 4004), kT0 + 3 * timeout + 10ms);
        } else {
            scan.Tick(kT0 + 4 * timeout);
        }
        EXPECT_EQ(scan.State(), ScanState::Stopped) << c.name;
        EXPECT_TRUE(scan.Ended()) << c.name;
        EXPECT_EQ(scan.EndedAt(), 4) << c.name;
        EXPECT_EQ(scan.StatusText().Compose(), "Поиск остановлен на приборе № 4") << c.name;
        EXPECT_EQ(scan.NumbersDone(), 4) << c.name;
        EXPECT_EQ(scan.Found().size(), c.replyAfterStop ? 1u : 0u) << c.name;
        EXPECT_FALSE(scan.Deadline().has_value()) << c.name;

        scan.Tick(kT0 + 100 * timeout);
        scan.Packet(SerialReply(3, 3003), kT0 + 100 * timeout);
        EXPECT_EQ(port.sent.size(), 4u) << c.name << ": nothing sent after the stop, no version";
        EXPECT_EQ(scan.Found().size(), c.replyAfterStop ? 1u : 0u) << c.name;
    }
}

TEST(BusScanStop, BeforeStartSendsNothing) {
    Port port;
    BusScan scan(1, 100, 4800, port.Fn());
    scan.Stop();
    // A stop made before the start is kept, so Start sends no first request.
    scan.Start(kT0);
    scan.Tick(kT0 + 1h);
    EXPECT_EQ(scan.State(), ScanState::Stopped);
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(scan.StatusText().Compose(), "Поиск остановлен");
}

TEST(BusScanHeldLine, EndsNamingTheNumber) {
    struct Case {
        const char* name;
        std::map<int, FakeMeter> meters;
        int heldAt;
        int heldReg;
        std::vector<Sent> sent;
        // The number at which a serial request is refused is not done: held at 3 leaves 2. Held at
        // the version of 2, number 2 counts, as its serial number was read.
        int done;
        std::size_t found;
    };
    const Case cases[] = {
        {"at a serial-number request", {}, 3, -1, {{1, 1}, {2, 1}, {3, 1}}, 2, 0},
        {"at a version request", {{2, {22, {1, 0}}}}, 2, 2, {{1, 1}, {2, 1}, {2, 2}}, 2, 1},
        {"at the first request", {}, 1, -1, {{1, 1}}, 0, 0},
        {"after a meter was found",
         {{2, {22, {1, 0}}}},
         4,
         -1,
         {{1, 1}, {2, 1}, {2, 2}, {3, 1}, {4, 1}},
         3,
         1},
    };
    for (const Case& c : cases) {
        Line line(1, 10, c.meters, c.heldAt, c.heldReg);
        line.Run();
        EXPECT_EQ(line.scan.State(), ScanState::LineHeld) << c.name;
        EXPECT_EQ(line.scan.EndedAt(), c.heldAt) << c.name;
        EXPECT_EQ(line.scan.StatusText().Compose(),
                  "Линия не принимает данные: остановлено на приборе № " + std::to_string(c.heldAt))
            << c.name;
        EXPECT_EQ(line.port.sent, c.sent) << c.name;
        EXPECT_EQ(line.scan.NumbersDone(), c.done) << c.name;
        EXPECT_EQ(line.scan.Found().size(), c.found) << c.name;
        EXPECT_FALSE(line.scan.Deadline().has_value()) << c.name;
        line.scan.Tick(line.now + 1h);
        EXPECT_EQ(line.port.sent, c.sent) << c.name << ": nothing after the held request";
    }
}

TEST(BusScanHeldLine, APortErrorEndsTheScanAndGoesOn) {
    Port port;
    port.throwAt = 2;
    BusScan scan(1, 5, 4800, port.Fn());
    scan.Start(kT0);
    // The exception passes through Tick to the caller, and the scan must be marked failed by then.
    EXPECT_THROW(scan.Tick(kT0 + scan.Timeout()), std::runtime_error);
    EXPECT_EQ(scan.State(), ScanState::Failed);
    EXPECT_EQ(scan.EndedAt(), 2);
    scan.Tick(kT0 + 1h);
    EXPECT_EQ(port.sent, (std::vector<Sent>{{1, 1}}));
}

// A line that tells later how each request went, as the window's does: the scan waits for it,
// counts its wait from when the request was handed over, and ends on a held or failed request.
TEST(BusScanDeferredSend, WaitsForTheLinesWord) {
    struct Case {
        const char* name;
        std::optional<bool> written;  // nothing: the port failed
        ScanState state;
        std::optional<int> endedAt;
    };
    const Case cases[] = {
        {"went out", true, ScanState::Running, std::nullopt},
        {"held", false, ScanState::LineHeld, 1},
        {"failed", std::nullopt, ScanState::Failed, 1},
    };
    for (const Case& c : cases) {
        std::vector<Sent> handed;
        BusScan scan(1, 3, 4800, [&handed](const std::vector<std::uint8_t>& frame) {
            handed.emplace_back(frame.at(kFrameDevice), frame.at(kFrameRegister));
            // An empty result means the outcome is not known yet; Sent or SendFailed brings it
            // later.
            return std::optional<bool>();
        });
        scan.Start(kT0);
        EXPECT_EQ(handed, (std::vector<Sent>{{1, 1}})) << c.name;
        EXPECT_FALSE(scan.Deadline().has_value()) << c.name << ": no wait before the word";
        scan.Tick(kT0 + 1h);
        EXPECT_EQ(handed.size(), 1U) << c.name << ": nothing more while the request is out";
        if (c.written) {
            scan.Sent(*c.written);
        } else {
            scan.SendFailed();
        }
        EXPECT_EQ(scan.State(), c.state) << c.name;
        EXPECT_EQ(scan.EndedAt(), c.endedAt) << c.name;
        if (c.state == ScanState::Running) {
            // Still counted from kT0, when the request was handed over, though the word came after
            // the tick at one hour.
            EXPECT_EQ(scan.Deadline(), kT0 + scan.Timeout()) << c.name;
            scan.Tick(kT0 + scan.Timeout());
            EXPECT_EQ(handed, (std::vector<Sent>{{1, 1}, {2, 1}})) << c.name;
        }
        scan.Sent(true);  // a word for no request changes nothing
        EXPECT_EQ(scan.State(), c.state) << c.name;
    }
}

// ---- the range ----

TEST(BusScanRange, Bounds) {
    struct Case {
        int first;
        int last;
        int total;
        std::vector<Sent> firstSent;
    };
    // Ends are cut to 0..255: 250 to 300 leaves 250 to 255, six numbers; -3 to 0 leaves the number
    // 0. First above last gives an empty range.
    const Case cases[] = {
        {1, 100, 100, {{1, 1}}},   {7, 7, 1, {{7, 1}}},
        {250, 300, 6, {{250, 1}}},  // a device number is one byte
        {-3, 0, 1, {{0, 1}}},      {5, 4, 0, {}},
    };
    for (const Case& c : cases) {
        Port port;
        BusScan scan(c.first, c.last, 4800, port.Fn());
        scan.Start(kT0);
        EXPECT_EQ(scan.NumbersTotal(), c.total) << c.first << ".." << c.last;
        EXPECT_EQ(port.sent, c.firstSent) << c.first << ".." << c.last;
    }
}

TEST(BusScanRange, EmptyRangeFinishesWithNothingFound) {
    Port port;
    BusScan scan(5, 4, 4800, port.Fn());
    // Nothing to wait for, so Start itself ends the scan.
    scan.Start(kT0);
    EXPECT_EQ(scan.State(), ScanState::Finished);
    EXPECT_EQ(scan.StatusText().Compose(), "Приборы не найдены");
}

// 255 is the highest one-byte number; a counter of that size would go on to 0 after it, so the
// scan must both ask it and end.
TEST(BusScanRange, TheTopNumberIsAsked) {
    Line line(254, 255, {{255, {255, {2, 5}}}});
    line.Run();
    EXPECT_EQ(line.port.sent, (std::vector<Sent>{{254, 1}, {255, 1}, {255, 2}}));
    EXPECT_EQ(line.scan.Found(), (std::vector<FoundMeter>{{255, 255, MeterVersion{2, 5}}}));
}

}  // namespace
}  // namespace deln
