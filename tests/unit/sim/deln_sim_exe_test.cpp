// The deln-sim executable on real pseudo-terminals. Every wait is for an event (a line, a reply,
// the end of the process) with a bound, never a guessed sleep.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/decode.h"
#include "link/frame.h"
#include "link/framer.h"
#include "link/registers.h"
#include "link/trace.h"
#include "sim/stand.h"
#include "tests/unit/sim/sim_helpers.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace deln::sim {
namespace {

using Deadline = std::chrono::steady_clock::time_point;
// The bound of a single wait, not of a whole test: each call of After(kBound) starts it anew. It
// is reached only when something has gone wrong.
constexpr auto kBound = std::chrono::seconds(20);

// Uses the steady clock, so a change of the system time neither shortens nor stretches a wait.
Deadline After(std::chrono::steady_clock::duration d) {
    return std::chrono::steady_clock::now() + d;
}

// Milliseconds left until the deadline, for poll(); 0 once it has passed.
int MsLeft(Deadline deadline) {
    // Rounded up: with 0.4 ms left, rounding down would give 0 and poll() would return before the
    // deadline.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A negative timeout makes poll() wait without end, so a deadline already passed must become
    // 0.
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Owns one running deln-sim, with a pipe to its standard input and one from its standard output;
// standard error stays the test's own. pid_ is positive only while there is a child still to be
// reaped, and the destructor relies on that.
class SimProcess {
  public:
    // Reports failure through Started(): if a pipe or the spawn fails, pid_ stays or becomes -1.
    explicit SimProcess(const std::vector<std::string>& args) {
        int fds[2];
        int input[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        if (pipe2(input, O_CLOEXEC) != 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        out_ = fds[0];
        in_ = input[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicates made here lose the close-on-exec flag while the four original descriptors
        // keep it. The child is thus left with just the ends it needs; if it also held the write
        // end of its own input, it would never see that input end.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        std::vector<std::string> argv0 = {DELN_SIM_EXE};
        argv0.insert(argv0.end(), args.begin(), args.end());
        // These pointers lead into the strings of argv0, which must not change again before the
        // spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : argv0) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // The error comes back as the return value, and pid_ is not to be relied on after a
        // failure, so it is reset.
        if (posix_spawn(&pid_, DELN_SIM_EXE, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop the child's ends. With the write end of the output still open here,
        // reading would never reach the end of file, and Wait() would run into its deadline.
        close(fds[1]);
        close(input[0]);
    }

    // A failed ASSERT leaves the test early with the child still running, so it is killed and
    // reaped here. After a successful Wait() pid_ is -1, and no signal can hit a process that has
    // taken over the number.
    ~SimProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            close(out_);
        }
        CloseInput();
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // Text for its standard input.
    bool Type(const std::string& text) {
        // A partial write counts as a failure, and so does any write after CloseInput().
        return write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // Gives the child the end of its input. Resetting in_ lets the destructor call this again
    // without closing a descriptor twice.
    void CloseInput() {
        if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
    }

    // One line of its standard output, without the newline; nullopt at the end or the deadline.
    std::optional<std::string> ReadLine(Deadline deadline) {
        // The buffer is searched before reading, because one read may bring several lines; waiting
        // first could block on a line already here. What follows the newline stays for the next
        // call, and an unfinished line is kept too.
        for (;;) {
            if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            if (!ReadSome(deadline)) {
                return std::nullopt;
            }
        }
    }

    // Everything it prints until it exits.
    std::string ReadToEnd(Deadline deadline) {
        // Ends at the end of file, on an error or at the deadline, and the result does not tell
        // which; Wait() afterwards does. The buffer is left empty.
        while (ReadSome(deadline)) {
        }
        return std::exchange(buffer_, {});
    }

    // Sends the signal and waits for a clean end; the exit status, or -1 when it did not end.
    int Stop(int signal, Deadline deadline) {
        // Only a program that handles the signal and exits by itself can give the 0 the tests
        // expect; one killed by SIGTERM gives 128 + 15 = 143.
        kill(pid_, signal);
        return Wait(deadline);
    }

    // Throws away output not yet read, so a test that wants the text must call ReadToEnd() first.
    // On -1 the child is left to the destructor. The waitpid() itself has no bound: it relies on
    // the closed output meaning that the process is about to end.
    int Wait(Deadline deadline) {
        ReadToEnd(deadline);  // its standard output closes when it exits
        if (MsLeft(deadline) == 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    // Appends whatever is there, at most 256 bytes, and returns false on a timeout, an error or
    // the end of file. When the child closes its end, poll() still wakes up and read() then
    // returns 0.
    bool ReadSome(Deadline deadline) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, MsLeft(deadline)) <= 0) {
            return false;
        }
        char chunk[256];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
};

// The program's side of the line: the slave opened like a serial device.
class Line {
  public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal. Raw mode
    // is needed because the frames are binary: the default settings would hold input back until a
    // newline, translate some bytes and echo replies to the sender.
    explicit Line(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios t{};
        if (fd_ >= 0 && tcgetattr(fd_, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Line() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool Open() const { return fd_ >= 0; }

    // The frame must go out in one write; a short write is reported as a failure and not
    // continued.
    bool Send(const Bytes& frame) {
        return write(fd_, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    }

    // Reply packets as they arrive, until `count` of them are in or the deadline passes.
    std::vector<Packet> Receive(std::size_t count, Deadline deadline) {
        // May return more than `count`, since all packets completed by the last read are kept;
        // callers therefore check the exact size. Fewer come back after a timeout or an error. A
        // packet cut off at the end of one call stays in framer_ for the next.
        std::vector<Packet> packets;
        while (packets.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, MsLeft(deadline)) <= 0) {
                break;
            }
            std::uint8_t chunk[512];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n <= 0) {
                break;
            }
            for (auto& packet : framer_.Feed({chunk, static_cast<std::size_t>(n)})) {
                packets.push_back(std::move(packet));
            }
        }
        return packets;
    }

  private:
    int fd_;
    PacketFramer framer_;
};

// "device: /dev/pts/3" with the label "device" gives "/dev/pts/3". A missing line and a line with
// another label both give an empty string, so callers need only one check.
std::string PathFrom(const std::optional<std::string>& line, const std::string& label) {
    const std::string prefix = label + ": ";
    if (!line || line->rfind(prefix, 0) != 0) {
        return {};
    }
    return line->substr(prefix.size());
}

// The paths of the device's and the reference's lines, which deln-sim --reference prints first;
// empty where a line was not what it should be.
std::pair<std::string, std::string> ReadPaths(SimProcess& sim) {
    // Two statements on purpose: the lines must be read in the order they are printed, which the
    // arguments of a single call would not guarantee.
    std::string device = PathFrom(sim.ReadLine(After(kBound)), "device");
    std::string reference = PathFrom(sim.ReadLine(After(kBound)), "reference");
    return {device, reference};
}

// " FF FF 56 ...": the bytes of a refusals line.
std::string SpacedHex(const Bytes& frame) {
    std::string text;
    const char* digits = "0123456789ABCDEF";
    for (std::uint8_t b : frame) {
        // The space goes before each byte, so the text can follow a reason directly: "bad-header"
        // and a first byte FF give "bad-header FF".
        text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// All packets are decoded into one record, so values from several replies add up and a later reply
// for the same register wins. `accepted`, if given, receives the number of packets the decoder
// took.
DeviceData Decoded(const std::vector<Packet>& packets, std::size_t* accepted = nullptr) {
    DeviceData record;
    std::size_t n = 0;
    for (const auto& p : packets) {
        n += DecodeReply(p, PortRole::Device, record, ",").accepted ? 1 : 0;
    }
    if (accepted != nullptr) {
        *accepted = n;
    }
    return record;
}

// The braces around each Line matter: the first must be closed before the second opens, so that
// the simulator lives through a moment when no client holds the port.
TEST(DelnSimExe, ServesARequestAndKeepsServingAfterTheClientReopens) {
    // The process id keeps test runs at the same time from sharing a file.
    const std::string trace = ::testing::TempDir() + "deln_sim_trace_" + std::to_string(getpid());
    std::remove(trace.c_str());
    SimProcess sim({"--trace", trace});
    ASSERT_TRUE(sim.Started());
    const std::string path = PathFrom(sim.ReadLine(After(kBound)), "device");
    ASSERT_FALSE(path.empty());

    const Bytes first = test::ReadRequest(1);
    const Bytes second = test::ReadRequest(2);
    {
        Line line(path);
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Send(first));
        const auto packets = line.Receive(1, After(kBound));
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(Decoded(packets).serialNumber, 4711);
    }
    {
        Line line(path);  // the program closed the port and opens it again
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Send(second));
        const auto packets = line.Receive(1, After(kBound));
        ASSERT_EQ(packets.size(), 1u);
        const DeviceData record = Decoded(packets);
        EXPECT_EQ(record.versionMajor, 3);
        EXPECT_EQ(record.versionMinor, 2);
    }

    // The trace line is written before the reply goes out.
    std::ifstream in(trace);
    // The simulator is still running here. Reading the file is sound because both replies have
    // arrived. Exactly two lines are expected, so the replies themselves are not traced.
    std::vector<TraceRecord> lines;
    for (std::string l; std::getline(in, l);) {
        const auto r = ParseTraceLine(l);
        ASSERT_TRUE(r.has_value()) << l;
        lines.push_back(*r);
    }
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].bytes, first);
    EXPECT_EQ(lines[1].bytes, second);
    for (const TraceRecord& r : lines) {
        EXPECT_EQ(r.direction, "RX");
        EXPECT_EQ(r.port.rfind("/dev/pts/", 0), 0U) << r.port;
    }

    EXPECT_EQ(sim.Stop(SIGTERM, After(kBound)), 0);
    std::remove(trace.c_str());
}

TEST(DelnSimExe, ReferenceMeterAndDeviceNumber) {
    SimProcess sim({"--reference", "--device-number", "5"});
    ASSERT_TRUE(sim.Started());
    const auto [device, reference] = ReadPaths(sim);
    ASSERT_FALSE(device.empty());
    ASSERT_FALSE(reference.empty());
    // Each line has its own terminal, and the same request must bring a different serial number
    // from each.
    EXPECT_NE(device, reference);

    Line dev(device);
    Line ref(reference);
    ASSERT_TRUE(dev.Open());
    ASSERT_TRUE(ref.Open());
    // A request for device 1 goes unanswered; the one for 5 that follows is answered first.
    ASSERT_TRUE(dev.Send(test::ReadRequest(9, 1)));
    // Silence cannot be awaited without a sleep, so the request nobody answers is followed by one
    // that is answered. If device 1 had replied, its packet would come first and carry register 9.
    ASSERT_TRUE(dev.Send(test::ReadRequest(1, 5)));
    ASSERT_TRUE(ref.Send(test::ReadRequest(1, 5)));
    const auto fromDevice = dev.Receive(1, After(kBound));
    const auto fromReference = ref.Receive(1, After(kBound));
    ASSERT_EQ(fromDevice.size(), 1u);
    ASSERT_EQ(fromReference.size(), 1u);
    EXPECT_EQ(fromDevice[0].at(6), 1) << "register 1, not the 9 asked of device 1";
    EXPECT_EQ(Decoded(fromDevice).serialNumber, 4711);
    EXPECT_EQ(Decoded(fromReference).serialNumber, 1207);

    EXPECT_EQ(sim.Stop(SIGINT, After(kBound)), 0);
}

TEST(DelnSimExe, SeveralMetersOnOneLine) {
    SimProcess sim({"--device-number", "1,7,12", "--reference"});
    ASSERT_TRUE(sim.Started());
    const auto [device, reference] = ReadPaths(sim);
    ASSERT_FALSE(device.empty());
    ASSERT_FALSE(reference.empty());

    Line dev(device);
    Line ref(reference);
    ASSERT_TRUE(dev.Open());
    ASSERT_TRUE(ref.Open());
    // Number 3 names no meter: only 7 and 12 answer, each with its own serial number.
    for (std::uint8_t number : {7, 3, 12}) {
        ASSERT_TRUE(dev.Send(test::ReadRequest(1, number)));
    }
    ASSERT_TRUE(ref.Send(test::ReadRequest(1, 12)));
    // Replies keep the order of the requests, so 12 as the second packet also proves that number
    // 3, asked between them, stayed silent.
    const auto fromDevice = dev.Receive(2, After(kBound));
    ASSERT_EQ(fromDevice.size(), 2u);
    EXPECT_EQ(fromDevice[0].at(2), 7);
    EXPECT_EQ(Decoded({fromDevice[0]}).serialNumber, 4712);
    EXPECT_EQ(fromDevice[1].at(2), 12);
    EXPECT_EQ(Decoded({fromDevice[1]}).serialNumber, 4713);
    const auto fromReference = ref.Receive(1, After(kBound));
    ASSERT_EQ(fromReference.size(), 1u);
    // The reference line answers under the same numbers as the device line, but with the reference
    // meter's one serial number.
    EXPECT_EQ(fromReference[0].at(2), 12);
    EXPECT_EQ(Decoded(fromReference).serialNumber, 1207);

    EXPECT_EQ(sim.Stop(SIGTERM, After(kBound)), 0);
}

// The last point a meter sends now.
std::array<float, 4> PointFrom(Line& line) {
    // Any failure, whether in sending, in the number of packets or in decoding, ends in four
    // zeros. That is enough for the callers, none of which expects a speed of 0.
    if (!line.Send(test::ReadRequest(reg::kLastPoint))) {
        return {};
    }
    const auto packets = line.Receive(1, After(kBound));
    DeviceData record;
    const auto result = packets.size() == 1 ? DecodeReply(packets[0], PortRole::Device, record, ",")
                                            : DecodeResult{};
    return result.lastPoint.value_or(std::array<float, 4>{});
}

// The dwell of an hour keeps the stand from moving by itself during the test, so each change of
// station comes from a command typed here.
TEST(DelnSimExe, StandTakesItsCommandsOnStandardInput) {
    // No ramp: each reading is of the station the stand has just gone to.
    SimProcess sim({"--stand", "--dwell", "3600", "--reference", "--ramp", "0"});
    ASSERT_TRUE(sim.Started());
    const auto [device, reference] = ReadPaths(sim);
    ASSERT_FALSE(device.empty());
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(sim.ReadLine(After(kBound)), "stand: station 1 of 5, 0.5 m/s");
    Line dev(device);
    Line ref(reference);
    ASSERT_TRUE(dev.Open());
    ASSERT_TRUE(ref.Open());

    ASSERT_TRUE(sim.Type("next\n"));
    EXPECT_EQ(sim.ReadLine(After(kBound)), "stand: station 2 of 5, 2 m/s");
    // Index 1 is station 2, and the errors are in percent: an error of 1 would make the device
    // read 2 * 1.01 = 2.02 while the reference reads 2.
    const double error = DefaultDeviceErrors(StandOptions{}.stations)[1] / 100;
    // The noise is taken as a fraction of the speed, so the tolerance grows with it; the small
    // extra factor leaves room for rounding. The device gets a wider one because its reading is
    // centred on a value already shifted by its error.
    EXPECT_NEAR(PointFrom(ref)[0], 2, 2 * kReadingNoise * 1.001);
    EXPECT_NEAR(PointFrom(dev)[0], 2 * (1 + error), 2 * kReadingNoise * 1.05);

    // A command in pieces, one the stand does not take (said on standard error), then more.
    ASSERT_TRUE(sim.Type("flo"));
    // Completes the "flo" typed before into one command, then adds an unknown word and a line of
    // 1000 characters. The very next line on standard output must be the flow, then the station,
    // so neither rejected line may print there or swallow the `next` after it.
    ASSERT_TRUE(sim.Type("w 7.5\nbogus\n" + std::string(1000, 'x') + "\nnext\n"));
    EXPECT_EQ(sim.ReadLine(After(kBound)), "stand: flow 7.5 m/s, held until next");
    // The held flow does not count as a station: `next` goes on from station 2 to 3.
    EXPECT_EQ(sim.ReadLine(After(kBound)), "stand: station 3 of 5, 5 m/s");
    EXPECT_NEAR(PointFrom(ref)[0], 5, 5 * kReadingNoise * 1.001);

    // Without its input the stand runs on by itself, and the meters serve on.
    sim.CloseInput();
    EXPECT_NEAR(PointFrom(ref)[0], 5, 5 * kReadingNoise * 1.001);
    EXPECT_EQ(sim.Stop(SIGTERM, After(kBound)), 0);
}

// A ramp far longer than the test: after `next` the line is still close to where it was. No
// noise: the first station is read exactly.
TEST(DelnSimExe, StandRampsToANewSpeedWithTheReadingNoiseAsked) {
    // With the noise at 0 and the dwell at an hour, the ramp is all that can move a reading.
    SimProcess sim(
        {"--stand", "--dwell", "3600", "--reference", "--ramp", "600", "--reading-noise", "0"});
    ASSERT_TRUE(sim.Started());
    const auto [device, reference] = ReadPaths(sim);
    ASSERT_FALSE(device.empty());
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(sim.ReadLine(After(kBound)), "stand: station 1 of 5, 0.5 m/s");
    Line dev(device);
    Line ref(reference);
    ASSERT_TRUE(dev.Open());
    ASSERT_TRUE(ref.Open());
    const double error = DefaultDeviceErrors(StandOptions{}.stations)[0] / 100;
    // 0.5 has an exact binary form, so the reference is compared for equality; the device's value
    // is a rounded product and gets the few units in the last place that EXPECT_FLOAT_EQ allows.
    EXPECT_EQ(PointFrom(ref)[0], 0.5f);
    EXPECT_FLOAT_EQ(PointFrom(dev)[0], static_cast<float>(0.5 * (1 + error)));

    ASSERT_TRUE(sim.Type("next\n"));
    EXPECT_EQ(sim.ReadLine(After(kBound)), "stand: station 2 of 5, 2 m/s") << "said at the start";
    // The way from 0.5 to 2 takes 600 s, and its middle is (0.5 + 2) / 2 = 1.25. A stand that
    // jumped would read 2 here, and even a slow machine stays far below the middle.
    const float onTheRamp = PointFrom(ref)[0];
    EXPECT_GE(onTheRamp, 0.5f);
    EXPECT_LT(onTheRamp, 1.25f) << "halfway takes five minutes";
    EXPECT_EQ(sim.Stop(SIGTERM, After(kBound)), 0);
}

// No command is typed: the stations change by the dwell alone, and the third line shows that the
// stand starts over after its last station. Without --reference only one path line comes first.
TEST(DelnSimExe, StandMovesOnAfterTheDwell) {
    SimProcess sim({"--stand", "--dwell", "0.05", "--stations", "3,9"});
    ASSERT_TRUE(sim.Started());
    ASSERT_FALSE(PathFrom(sim.ReadLine(After(kBound)), "device").empty());
    EXPECT_EQ(sim.ReadLine(After(kBound)), "stand: station 1 of 2, 3 m/s");
    EXPECT_EQ(sim.ReadLine(After(kBound)), "stand: station 2 of 2, 9 m/s");
    EXPECT_EQ(sim.ReadLine(After(kBound)), "stand: station 1 of 2, 3 m/s");
    EXPECT_EQ(sim.Stop(SIGINT, After(kBound)), 0);
}

// A single request for register 19 is answered with 25 packets, sent in pieces, paced and with
// noise. All of them must be framed and accepted; the fixed seed makes the run repeatable.
TEST(DelnSimExe, PacedSplitNoisyRepliesStillArriveWhole) {
    SimProcess sim({"--split", "4", "--noise", "--baud", "115200", "--seed", "5"});
    ASSERT_TRUE(sim.Started());
    const std::string path = PathFrom(sim.ReadLine(After(kBound)), "device");
    ASSERT_FALSE(path.empty());
    Line line(path);
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(line.Send(test::ReadRequest(19)));
    const auto packets = line.Receive(25, After(kBound));
    ASSERT_EQ(packets.size(), 25u);
    std::size_t accepted = 0;
    const DeviceData record = Decoded(packets, &accepted);
    EXPECT_EQ(accepted, 25u);
    EXPECT_EQ(record.composition[0], 97.5f);
    EXPECT_EQ(sim.Stop(SIGTERM, After(kBound)), 0);
}

// Every request the device refuses is logged with its reason, and only those.
TEST(DelnSimExe, RefusedRequestsAreLoggedWithTheirReason) {
    const std::string refusals =
        ::testing::TempDir() + "deln_sim_refusals_" + std::to_string(getpid());
    std::remove(refusals.c_str());
    SimProcess sim({"--refusals", refusals});
    ASSERT_TRUE(sim.Started());
    const std::string path = PathFrom(sim.ReadLine(After(kBound)), "device");
    ASSERT_FALSE(path.empty());

    Bytes badChecksum = test::ReadRequest(9);
    badChecksum[badChecksum.size() - 12] ^= 0x01;  // the checksum's low byte
    Bytes badHeader = test::ReadRequest(9);
    badHeader[15] = 0x02;  // was 01: the checksum grows by one with it
    // The checksum is corrected along with the header byte, otherwise the frame would be refused
    // as bad-checksum and the header never be the reason.
    badHeader[badHeader.size() - 12] += 1;
    const struct {
        Bytes frame;
        const char* reason;  // nullptr: served
    } cases[] = {
        {test::ReadRequest(1), nullptr},
        {badChecksum, "bad-checksum"},
        {badHeader, "bad-header"},
        {test::ReadRequest(9, 2), "other-device"},
        {test::ReadRequest(24), "unsupported"},
        {test::WriteRequest(9, {1}), "bad-payload"},
        {test::WriteRequest(9, {0x96, 0x00}), nullptr},
    };
    Line line(path);
    ASSERT_TRUE(line.Open());
    std::vector<std::string> expected;
    // The expected lines are gathered in sending order and only for refused requests, so the
    // comparison below also fails if a served request is logged or the order changes.
    for (const auto& c : cases) {
        ASSERT_TRUE(line.Send(c.frame));
        if (c.reason != nullptr) {
            expected.push_back(c.reason + SpacedHex(c.frame));
        }
    }
    // The last request is served: its reply tells that every one before it was handled.
    const auto packets = line.Receive(2, After(kBound));
    // Of the seven requests two are served: the read of register 1 and the last write, whose echo
    // names register 9. The write with a single byte is refused because the diameter takes two.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].at(6), 9);

    std::ifstream in(refusals);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(sim.Stop(SIGTERM, After(kBound)), 0);
    std::remove(refusals.c_str());
}

// One value of --write-echo and the replies it must lead to. Command 1 marks the echo of a write,
// 2 the reply to a read: {1, 24} is the echo of the closing write.
struct EchoOnTheLine {
    const char* mode;
    // Command and register of each reply, in order.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> replies;
};

class DelnSimWriteEcho : public ::testing::TestWithParam<EchoOnTheLine> {};

// --write-echo reaches the meters of both lines. Each line gets a write of the diameter, the
// closing write and a read of the diameter; the read's reply comes last, so what arrives before
// it is every echo there is.
TEST_P(DelnSimWriteEcho, BothLinesEchoAsAsked) {
    SimProcess sim({"--reference", "--write-echo", GetParam().mode});
    ASSERT_TRUE(sim.Started());
    const auto [device, reference] = ReadPaths(sim);
    ASSERT_FALSE(device.empty());
    ASSERT_FALSE(reference.empty());
    for (const std::string& path : {device, reference}) {
        SCOPED_TRACE(path);
        Line line(path);
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Send(test::WriteRequest(9, test::Hex("96 00"))));
        ASSERT_TRUE(line.Send(test::WriteRequest(reg::kCloseWrite, {})));
        ASSERT_TRUE(line.Send(test::ReadRequest(9)));
        // Asking for just the expected number is enough to catch an echo too many: it would arrive
        // before the read's reply and take its place in the list. With "none", for example, {1, 9}
        // would come instead of {2, 9}.
        const auto packets = line.Receive(GetParam().replies.size(), After(kBound));
        std::vector<std::pair<std::uint8_t, std::uint8_t>> replies;
        for (const Packet& p : packets) {
            replies.emplace_back(p.at(5), p.at(6));
        }
        EXPECT_EQ(replies, GetParam().replies);
        ASSERT_FALSE(packets.empty());
        // The value starts after the register at index 6 and ends two bytes before the end of the
        // packet. 96 00 here shows that the write took effect even when its echo is turned off.
        EXPECT_EQ(Bytes(packets.back().begin() + 7, packets.back().end() - 2), test::Hex("96 00"))
            << "the write was applied";
    }
    EXPECT_EQ(sim.Stop(SIGTERM, After(kBound)), 0);
}

INSTANTIATE_TEST_SUITE_P(DelnSimExe, DelnSimWriteEcho,
                         ::testing::Values(EchoOnTheLine{"all", {{1, 9}, {1, 24}, {2, 9}}},
                                           EchoOnTheLine{"none", {{2, 9}}},
                                           EchoOnTheLine{"no-closing", {{1, 9}, {2, 9}}}),
                         [](const auto& info) {
                             // GoogleTest does not accept a hyphen in a test name, so "no-closing"
                             // becomes "no_closing".
                             std::string name = info.param.mode;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(DelnSimExe, HelpAndBadOptions) {
    {
        SimProcess sim({"--help"});
        ASSERT_TRUE(sim.Started());
        // The text is read before Wait(), which would discard it.
        const std::string text = sim.ReadToEnd(After(kBound));
        EXPECT_NE(text.find("--device-number"), std::string::npos);
        EXPECT_EQ(sim.Wait(After(kBound)), 0);
    }
    // An unknown option and three values out of range or not known must all end with status 2 and
    // an empty standard output, since a client reads the port's path from there.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--no-such-option"},
          std::vector<std::string>{"--stand", "--ramp", "-1"},
          std::vector<std::string>{"--stand", "--reading-noise", "6"},
          std::vector<std::string>{"--write-echo", "sometimes"}}) {
        SimProcess sim(args);
        ASSERT_TRUE(sim.Started());
        EXPECT_EQ(sim.ReadToEnd(After(kBound)), "") << "nothing a test could take for a path";
        EXPECT_EQ(sim.Wait(After(kBound)), 2) << args.back();
    }
}

}  // namespace
}  // namespace deln::sim
