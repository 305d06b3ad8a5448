// The read-all pass done by the least a client can do: write the twelve requests back to back
// on the port, then read until every reply byte the meter sends has arrived. No framing, no
// decoding, no window. Against a paced deln-sim this is the line's own time, the reference for
// the program's read-all.
//   readall-raw PORT      prints: readall-raw MS BYTES

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "link/frame.h"
#include "link/registers.h"
#include "sim/meter.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: readall-raw PORT\n");
        return 2;
    }
    // What the meter will send, from the simulated meter's own answers.
    deln::sim::Meter meter;
    std::vector<std::uint8_t> requests;
    std::size_t expected = 0;
    for (const std::uint8_t reg : deln::kReadAllList) {
        const auto frame = deln::BuildFrame(meter.DeviceNumber(), deln::Command::Read, reg);
        requests.insert(requests.end(), frame.begin(), frame.end());
        for (const auto& reply : meter.Receive(frame)) {
            expected += reply.size();
        }
    }

    const int fd = open(argv[1], O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror("readall-raw: open");
        return 1;
    }
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    tcflush(fd, TCIOFLUSH);

    const auto start = std::chrono::steady_clock::now();
    if (write(fd, requests.data(), requests.size()) != static_cast<ssize_t>(requests.size())) {
        std::perror("readall-raw: write");
        return 1;
    }
    std::size_t got = 0;
    std::uint8_t buffer[4096];
    while (got < expected) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) {
            std::fprintf(stderr, "readall-raw: %zu of %zu bytes, then nothing\n", got, expected);
            return 1;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            std::perror("readall-raw: read");
            return 1;
        }
        got += static_cast<std::size_t>(n);
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("readall-raw %.3f %zu\n", took.count(), got);
    close(fd);
    return 0;
}
