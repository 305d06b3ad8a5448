// deln-sim: serves the simulated meter (and optionally a reference meter) on pseudo-terminals,
// so the program, the end-to-end tests and the benchmarks can open it like a serial port.

#ifndef __linux__
#error "deln-sim serves its meters on Linux pseudo-terminals: it builds on Linux only"
#endif

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/local_time.h"
#include "link/trace.h"
#include "sim/bus.h"
#include "sim/faults.h"
#include "sim/meter.h"
#include "sim/options.h"
#include "sim/pty.h"
#include "sim/stand.h"

namespace {

using Clock = std::chrono::steady_clock;
using deln::sim::AddFlags;
using deln::sim::Bytes;

constexpr std::size_t kOutputLimit = 64 * 1024;  // a client that never reads loses its replies
constexpr auto kPieceGap = std::chrono::milliseconds(2);  // lets split pieces arrive apart
constexpr auto kHangupRetry = std::chrono::milliseconds(100);

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

// The meters of one line on one pseudo-terminal.
struct Endpoint {
    std::string label;  // "device" or "reference"
    int master = -1;
    int slave = -1;  // held open so the master never sees a hang-up when the client closes
    std::string path;
    deln::sim::Bus bus;
    deln::sim::FaultInjector faults;
    std::FILE* trace = nullptr;
    std::FILE* refusals = nullptr;

    std::deque<Bytes> out;    // chunks still to go, front partly written
    std::size_t written = 0;  // bytes of out.front() already written
    std::size_t pending = 0;  // bytes in out not yet written
    Clock::time_point nextWrite{};
    bool blocked = false;            // the line took no more: wait for POLLOUT
    Clock::time_point quietUntil{};  // after a hang-up, do not poll the master for a while

    Endpoint(std::string name, std::vector<deln::sim::Meter> meters,
             const deln::sim::FaultOptions& faultOptions)
        : label(std::move(name)), bus(std::move(meters)), faults(faultOptions) {}

    ~Endpoint() {
        for (std::FILE* file : {trace, refusals}) {
            if (file != nullptr) {
                std::fclose(file);
            }
        }
        if (slave >= 0) {
            close(slave);
        }
        if (master >= 0) {
            close(master);
        }
    }
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;
};

const char* Reason(deln::sim::RequestStatus status) {
    using deln::sim::RequestStatus;
    switch (status) {
        case RequestStatus::Served:
            return "served";
        case RequestStatus::BadLength:
            return "bad-length";
        case RequestStatus::BadChecksum:
            return "bad-checksum";
        case RequestStatus::BadHeader:
            return "bad-header";
        case RequestStatus::OtherDevice:
            return "other-device";
        case RequestStatus::Unsupported:
            return "unsupported";
        case RequestStatus::BadPayload:
            return "bad-payload";
    }
    return "unknown";
}

void WriteLine(std::FILE* file, const char* prefix, const Bytes& frame) {
    std::string line = prefix;
    char hex[4];
    for (std::uint8_t b : frame) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    line += '\n';
    std::fputs(line.c_str(), file);
    std::fflush(file);
}

void TraceRequests(Endpoint& ep, std::uint64_t before) {
    if (ep.trace == nullptr && ep.refusals == nullptr) {
        return;
    }
    const auto& log = ep.bus.Log();
    const auto fresh = static_cast<std::size_t>(
        std::min<std::uint64_t>(ep.bus.RequestCount() - before, log.size()));
    for (auto it = log.end() - static_cast<std::ptrdiff_t>(fresh); it != log.end(); ++it) {
        if (ep.trace != nullptr) {
            const std::string line =
                deln::TraceLine(std::chrono::system_clock::now(), ep.path, "RX", it->frame, "");
            std::fputs(line.c_str(), ep.trace);
            std::fflush(ep.trace);
        }
        if (ep.refusals != nullptr && it->status != deln::sim::RequestStatus::Served) {
            WriteLine(ep.refusals, Reason(it->status), it->frame);
        }
    }
}

void Queue(Endpoint& ep, std::vector<Bytes> chunks) {
    for (Bytes& chunk : chunks) {
        ep.pending += chunk.size();
        ep.out.push_back(std::move(chunk));
    }
    if (ep.pending > kOutputLimit) {
        std::fprintf(stderr, "deln-sim: %s: nobody reads, %zu bytes dropped\n", ep.label.c_str(),
                     ep.pending);
        ep.out.clear();
        ep.written = 0;
        ep.pending = 0;
    }
}

void ReadRequests(Endpoint& ep, Clock::time_point now) {
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = read(ep.master, buffer, sizeof buffer);
        if (n > 0) {
            const std::uint64_t before = ep.bus.RequestCount();
            auto replies = ep.bus.Receive({buffer, static_cast<std::size_t>(n)});
            TraceRequests(ep, before);
            Queue(ep, ep.faults.Apply(replies));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            return;
        }
        // EIO or end of file: nobody holds the slave. Our own slave fd prevents this, but
        // should it happen anyway, look again later instead of spinning on it.
        ep.quietUntil = now + kHangupRetry;
        return;
    }
}

// Writes what the pacing allows now; sets nextWrite for the rest.
void WriteReplies(Endpoint& ep, std::uint32_t baud, Clock::time_point now) {
    const bool split = ep.faults.Options().splitSize > 0;
    while (!ep.out.empty() && !ep.blocked && now >= ep.nextWrite) {
        const Bytes& chunk = ep.out.front();
        std::size_t count = chunk.size() - ep.written;
        if (baud > 0) {
            count = std::min<std::size_t>(count, std::max<std::uint32_t>(1, baud / 1000));
        }
        const ssize_t n = write(ep.master, chunk.data() + ep.written, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                ep.blocked = true;
            } else {
                ep.quietUntil = now + kHangupRetry;
                ep.nextWrite = ep.quietUntil;
            }
            return;
        }
        const auto sent = static_cast<std::size_t>(n);
        ep.written += sent;
        ep.pending -= sent;
        const bool chunkDone = ep.written == chunk.size();
        if (chunkDone) {
            ep.out.pop_front();
            ep.written = 0;
        }
        if (baud > 0) {
            // About ten bits a byte on the line.
            const auto airtime = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(static_cast<double>(sent) * 10.0 / baud));
            ep.nextWrite = std::max(ep.nextWrite, now) + airtime;
        }
        if (split && chunkDone) {
            ep.nextWrite = std::max(ep.nextWrite, now + kPieceGap);
        }
    }
}

// Opens a log for appending; no path, no log.
bool OpenLog(const std::string& path, std::FILE*& file) {
    if (path.empty()) {
        return true;
    }
    file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        std::perror(("deln-sim: " + path).c_str());
        return false;
    }
    return true;
}

// A line for standard output, at once: whoever reads it waits for it.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Takes what is there of the stand's commands and carries them out; false at the end of the
// input.
bool ReadCommands(int fd, deln::sim::Stand& stand) {
    char chunk[512];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) {
        return n < 0 && (errno == EINTR || errno == EAGAIN);
    }
    for (const auto& reply : stand.Input({chunk, static_cast<std::size_t>(n)})) {
        if (!reply.announcement.empty()) {
            Say(reply.announcement);
        }
        if (!reply.error.empty()) {
            std::fprintf(stderr, "deln-sim: %s\n", reply.error.c_str());
        }
    }
    return true;
}

int Run(const deln::sim::SimOptions& options) {
    if (pipe(signalPipe) != 0) {
        std::perror("deln-sim: pipe");
        return 1;
    }
    AddFlags(signalPipe[0], O_NONBLOCK);
    AddFlags(signalPipe[1], O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // Run in the background of a terminal, reading it fails instead of stopping the simulator.
    sigaction(SIGTTIN, &ignore, nullptr);

    // The meters start at the PC's local time and run on from there.
    const auto start = deln::ClockFromTm(deln::LocalTime(std::time(nullptr)).value_or(std::tm{}));

    // The stand outlives the meters that sit on it.
    std::optional<deln::sim::Stand> stand;
    if (options.stand) {
        stand.emplace(*options.stand);
    }
    // A meter for each number. The reference meter answers each number too: the program sends
    // one number to both lines.
    const auto meters = [&](const deln::sim::RegisterBank& bank, deln::sim::StandRole role) {
        const bool device = role == deln::sim::StandRole::Device;
        std::vector<deln::sim::Meter> line;
        std::uint64_t salt = device ? 0 : 0x100;
        for (const auto& b : deln::sim::BanksFor(bank, options.deviceNumbers, device)) {
            std::shared_ptr<const deln::sim::FlowLine> sensor;
            if (stand) {
                sensor = std::make_shared<deln::sim::StandSensor>(*stand, role, salt++);
            }
            line.emplace_back(b, start, std::move(sensor));
        }
        return line;
    };
    std::vector<std::unique_ptr<Endpoint>> endpoints;
    endpoints.push_back(std::make_unique<Endpoint>(
        "device", meters(deln::sim::DeviceBank(), deln::sim::StandRole::Device), options.faults));
    if (options.reference) {
        auto faults = options.faults;
        faults.seed += 1;
        endpoints.push_back(std::make_unique<Endpoint>(
            "reference", meters(deln::sim::ReferenceBank(), deln::sim::StandRole::Reference),
            faults));
    }
    const std::string* traces[] = {&options.trace, &options.referenceTrace};
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        Endpoint& ep = *endpoints[i];
        if (!deln::sim::OpenPty(ep.master, ep.slave, ep.path)) {
            return 1;
        }
        const std::string none;
        if (!OpenLog(*traces[i], ep.trace) ||
            !OpenLog(i == 0 ? options.refusals : none, ep.refusals)) {
            return 1;
        }
    }
    for (const auto& ep : endpoints) {
        std::printf("%s: %s\n", ep->label.c_str(), ep->path.c_str());
    }
    if (stand) {
        Say(stand->Announcement());
    }
    std::fflush(stdout);
    // The stand's commands come on standard input, until it ends.
    int commands = stand ? STDIN_FILENO : -1;

    auto last = Clock::now();
    for (;;) {
        std::vector<pollfd> fds{{signalPipe[0], POLLIN, 0}};
        auto now = Clock::now();
        int timeout = -1;
        auto wakeAt = [&](Clock::time_point when) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
            const int wait = static_cast<int>(std::clamp<long long>(ms, 1, 60000));
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
        };
        for (const auto& ep : endpoints) {
            short events = 0;
            if (now >= ep->quietUntil) {
                events |= POLLIN;
            } else {
                wakeAt(ep->quietUntil);
            }
            if (!ep->out.empty()) {
                if (ep->blocked) {
                    events |= POLLOUT;
                } else {
                    wakeAt(std::max(ep->nextWrite, now));
                }
            }
            fds.push_back({events != 0 ? ep->master : -1, events, 0});
        }
        fds.push_back({commands, POLLIN, 0});
        if (stand && std::isfinite(stand->UntilNextStation())) {
            wakeAt(now + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(stand->UntilNextStation())));
        }

        const int ready = poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            std::perror("deln-sim: poll");
            return 1;
        }
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
            return 0;
        }

        now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (stand) {
            for (const std::string& change : stand->Advance(dt)) {
                Say(change);
            }
            if (ready > 0 && fds.back().revents != 0 && !ReadCommands(commands, *stand)) {
                commands = -1;
            }
        }
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            Endpoint& ep = *endpoints[i];
            ep.bus.Advance(dt);
            const short revents = ready > 0 ? fds[i + 1].revents : 0;
            if ((revents & POLLIN) != 0) {
                ReadRequests(ep, now);
            } else if ((revents & (POLLHUP | POLLERR)) != 0) {
                ep.quietUntil = now + kHangupRetry;
            }
            if ((revents & POLLOUT) != 0) {
                ep.blocked = false;
            }
            WriteReplies(ep, options.baud, now);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto parsed = deln::sim::ParseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "deln-sim: %s\n%s", parsed.error.c_str(), deln::sim::Usage().c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(deln::sim::Usage().c_str(), stdout);
        return 0;
    }
    return Run(*parsed.options);
}
