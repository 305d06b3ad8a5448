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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/local_time.h"
#include "sim/bus.h"
#include "sim/endpoint.h"
#include "sim/meter.h"
#include "sim/options.h"
#include "sim/pty.h"
#include "sim/stand.h"

namespace {

using Clock = std::chrono::steady_clock;
using deln::sim::AddFlags;
using deln::sim::Endpoint;
using Endpoints = std::vector<std::unique_ptr<Endpoint>>;

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

// SIGTERM and SIGINT end the run through the signal pipe, which poll() watches.
bool CatchSignals() {
    if (pipe(signalPipe) != 0) {
        std::perror("deln-sim: pipe");
        return false;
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

// The device's line and, with --reference, the reference meter's; their meters sit on `stand`
// when there is one.
Endpoints MakeEndpoints(const deln::sim::SimOptions& options, deln::sim::Stand* stand) {
    // The meters start at the PC's local time and run on from there.
    const auto start = deln::ClockFromTm(deln::LocalTime(std::time(nullptr)).value_or(std::tm{}));

    // A meter for each number. The reference meter answers each number too: the program sends
    // one number to both lines.
    const auto meters = [&](const deln::sim::RegisterBank& bank, deln::sim::StandRole role) {
        const bool device = role == deln::sim::StandRole::Device;
        std::vector<deln::sim::Meter> line;
        std::uint64_t salt = device ? 0 : 0x100;
        for (const auto& b : deln::sim::BanksFor(bank, options.deviceNumbers, device)) {
            std::shared_ptr<const deln::sim::FlowLine> sensor;
            if (stand != nullptr) {
                sensor = std::make_shared<deln::sim::StandSensor>(*stand, role, salt++);
            }
            line.emplace_back(b, start, std::move(sensor));
            line.back().SetEcho(options.writeEcho);
        }
        return line;
    };
    Endpoints endpoints;
    endpoints.push_back(std::make_unique<Endpoint>(
        "device", meters(deln::sim::DeviceBank(), deln::sim::StandRole::Device), options.faults));
    if (options.reference) {
        auto faults = options.faults;
        faults.seed += 1;
        endpoints.push_back(std::make_unique<Endpoint>(
            "reference", meters(deln::sim::ReferenceBank(), deln::sim::StandRole::Reference),
            faults));
    }
    return endpoints;
}

// Opens each line's pseudo-terminal and logs; false, said on standard error, when one fails.
bool OpenEndpoints(const Endpoints& endpoints, const deln::sim::SimOptions& options) {
    const std::string* traces[] = {&options.trace, &options.referenceTrace};
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        Endpoint& ep = *endpoints[i];
        if (!deln::sim::OpenPty(ep.master, ep.slave, ep.path)) {
            return false;
        }
        const std::string none;
        if (!deln::sim::OpenLog(*traces[i], ep.trace) ||
            !deln::sim::OpenLog(i == 0 ? options.refusals : none, ep.refusals)) {
            return false;
        }
    }
    return true;
}

// What poll() waits for: the signal pipe first, then each line, then the stand's commands; and
// for how long, -1 for ever.
struct PollSet {
    std::vector<pollfd> fds;
    int timeout = -1;
};

PollSet WaitFor(const Endpoints& endpoints, int commands, const deln::sim::Stand* stand,
                Clock::time_point now) {
    PollSet set;
    set.fds.push_back({signalPipe[0], POLLIN, 0});
    auto wakeAt = [&](Clock::time_point when) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
        const int wait = static_cast<int>(std::clamp<long long>(ms, 1, 60000));
        set.timeout = set.timeout < 0 ? wait : std::min(set.timeout, wait);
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
        set.fds.push_back({events != 0 ? ep->master : -1, events, 0});
    }
    set.fds.push_back({commands, POLLIN, 0});
    if (stand != nullptr && std::isfinite(stand->UntilNextStation())) {
        wakeAt(now + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(stand->UntilNextStation())));
    }
    return set;
}

// Lets each line's meters run on by `dt` seconds and serves the line as poll() found it.
void ServeLines(const Endpoints& endpoints, const PollSet& set, int ready, double dt,
                std::uint32_t baud, Clock::time_point now) {
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        Endpoint& ep = *endpoints[i];
        ep.bus.Advance(dt);
        const short revents = ready > 0 ? set.fds[i + 1].revents : 0;
        if ((revents & POLLIN) != 0) {
            deln::sim::ReadRequests(ep, now);
        } else if ((revents & (POLLHUP | POLLERR)) != 0) {
            ep.quietUntil = now + deln::sim::kHangupRetry;
        }
        if ((revents & POLLOUT) != 0) {
            ep.blocked = false;
        }
        deln::sim::WriteReplies(ep, baud, now);
    }
}

int Run(const deln::sim::SimOptions& options) {
    if (!CatchSignals()) {
        return 1;
    }
    // The stand outlives the meters that sit on it.
    std::optional<deln::sim::Stand> stand;
    if (options.stand) {
        stand.emplace(*options.stand);
    }
    const Endpoints endpoints = MakeEndpoints(options, stand ? &*stand : nullptr);
    if (!OpenEndpoints(endpoints, options)) {
        return 1;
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
        PollSet set = WaitFor(endpoints, commands, stand ? &*stand : nullptr, Clock::now());
        const int ready = poll(set.fds.data(), set.fds.size(), set.timeout);
        if (ready < 0 && errno != EINTR) {
            std::perror("deln-sim: poll");
            return 1;
        }
        if (ready > 0 && (set.fds[0].revents & POLLIN) != 0) {
            return 0;
        }

        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (stand) {
            for (const std::string& change : stand->Advance(dt)) {
                Say(change);
            }
            if (ready > 0 && set.fds.back().revents != 0 && !ReadCommands(commands, *stand)) {
                commands = -1;
            }
        }
        ServeLines(endpoints, set, ready, dt, options.baud, now);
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
