/*
 * Builds one pseudo-terminal pair step by step, stopping at the first call that fails, and
 * prepares both ends as raw, close-on-exec descriptors.
 */
#include "sim/pty.h"

#ifndef __linux__
#error "deln-sim serves its meters on Linux pseudo-terminals: it builds on Linux only"
#endif

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace deln::sim {

namespace {

bool SetRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        return false;
    }
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

void AddFlags(int fd, int statusFlags) {
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    if (statusFlags != 0) {
        // F_SETFL replaces the whole set, so the present flags are read first and kept.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | statusFlags);
    }
}

bool OpenPty(int& master, int& slave, std::string& path) {
    // O_NOCTTY keeps the terminal from becoming the process's controlling terminal.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("deln-sim: pseudo-terminal");
        return false;
    }
    const char* name = ptsname(master);
    if (name == nullptr) {
        std::perror("deln-sim: ptsname");
        return false;
    }
    // ptsname may reuse its buffer on the next call, so the path is copied out here, before
    // anything else is opened.
    path = name;
    slave = open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::perror("deln-sim: open slave");
        return false;
    }
    if (!SetRaw(slave) || !SetRaw(master)) {
        std::perror("deln-sim: raw mode");
        return false;
    }
    AddFlags(master, O_NONBLOCK);
    AddFlags(slave, 0);
    return true;
}

}  // namespace deln::sim
