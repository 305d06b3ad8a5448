/*
 * Carries bytes between a pseudo-terminal and the meters of one line. ReadRequests drains the
 * master, hands the bytes to the bus, logs the requests and queues the replies as the fault
 * injector leaves them; WriteReplies sends that queue from the front, as fast as the pacing lets
 * it. Both keep their progress in Endpoint. The terminal must be open before either is called, and
 * the caller clears blocked when poll reports POLLOUT and calls WriteReplies again once nextWrite
 * has come.
 */
#include "sim/endpoint.h"

#ifndef __linux__
#error "deln-sim serves its meters on Linux pseudo-terminals: it builds on Linux only"
#endif

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "link/trace.h"

namespace deln::sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kOutputLimit = 64 * 1024;  // a client that never reads loses its replies
constexpr auto kPieceGap = std::chrono::milliseconds(2);  // lets split pieces arrive apart

const char* Reason(RequestStatus status) {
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
    // A space, two hex digits and the terminating null.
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
    // One read can bring more requests than the log keeps; only those still in it can be written
    // out.
    const auto fresh = static_cast<std::size_t>(
        std::min<std::uint64_t>(ep.bus.RequestCount() - before, log.size()));
    for (auto it = log.end() - static_cast<std::ptrdiff_t>(fresh); it != log.end(); ++it) {
        if (ep.trace != nullptr) {
            const std::string line =
                TraceLine(std::chrono::system_clock::now(), ep.path, "RX", it->frame, "");
            std::fputs(line.c_str(), ep.trace);
            std::fflush(ep.trace);
        }
        if (ep.refusals != nullptr && it->status != RequestStatus::Served) {
            WriteLine(ep.refusals, Reason(it->status), it->frame);
        }
    }
}

void Queue(Endpoint& ep, std::vector<Bytes> chunks) {
    for (Bytes& chunk : chunks) {
        ep.pending += chunk.size();
        ep.out.push_back(std::move(chunk));
    }
    // The whole queue goes, even a chunk already partly sent, so written, which counts into the
    // front chunk, has to return to 0 with it.
    if (ep.pending > kOutputLimit) {
        std::fprintf(stderr, "deln-sim: %s: nobody reads, %zu bytes dropped\n", ep.label.c_str(),
                     ep.pending);
        ep.out.clear();
        ep.written = 0;
        ep.pending = 0;
    }
}

}  // namespace

Endpoint::Endpoint(std::string name, std::vector<Meter> meters, const FaultOptions& faultOptions)
    : label(std::move(name)), bus(std::move(meters)), faults(faultOptions) {}

// Skips logs still null and descriptors still -1, so an endpoint whose opening stopped halfway can
// be destroyed too.
Endpoint::~Endpoint() {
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

void ReadRequests(Endpoint& ep, SteadyTime now) {
    std::uint8_t buffer[4096];
    for (;;) {
        // The loop ends when the read reports EAGAIN, so the master has to be non-blocking;
        // otherwise it would wait here and hold up the other line.
        const ssize_t n = read(ep.master, buffer, sizeof buffer);
        if (n > 0) {
            const std::uint64_t before = ep.bus.RequestCount();
            auto replies = ep.bus.Receive({buffer, static_cast<std::size_t>(n)});
            // Runs before the faults are applied, so requests are logged even when a silent line
            // discards every reply.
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

void WriteReplies(Endpoint& ep, std::uint32_t baud, SteadyTime now) {
    const bool split = ep.faults.Options().splitSize > 0;
    // now stays fixed during the call, so once a write moves nextWrite past it the loop ends and
    // the rest waits for a later call.
    while (!ep.out.empty() && !ep.blocked && now >= ep.nextWrite) {
        const Bytes& chunk = ep.out.front();
        std::size_t count = chunk.size() - ep.written;
        if (baud > 0) {
            // About a hundredth of a second of line time at most per write: 9600 baud gives 9
            // bytes, and anything below 2000 gives 1.
            count = std::min<std::size_t>(count, std::max<std::uint32_t>(1, baud / 1000));
        }
        const ssize_t n = write(ep.master, chunk.data() + ep.written, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                // The chunk keeps its place through written; sending resumes there after POLLOUT.
                ep.blocked = true;
            } else {
                ep.quietUntil = now + kHangupRetry;
                // Holding back only the polling would not be enough: with output queued, the
                // caller would wake about every millisecond to repeat the failing write.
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
            // The time runs from now, so an idle line saves up no credit for a burst. Nine bytes
            // at 9600 baud take 90 / 9600 s, or 9.375 ms.
            ep.nextWrite = std::max(ep.nextWrite, now) + airtime;
        }
        if (split && chunkDone) {
            // The later of the two times wins: after those 9.375 ms the 2 ms gap adds nothing, but
            // without pacing it is the only thing keeping pieces apart.
            ep.nextWrite = std::max(ep.nextWrite, now + kPieceGap);
        }
    }
}

bool OpenLog(const std::string& path, std::FILE*& file) {
    // file is left as it was; in an Endpoint that is null, which turns this log off.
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

}  // namespace deln::sim
