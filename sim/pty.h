#pragma once

// The pseudo-terminals deln-sim serves its meters on. Linux only, as the simulator is.

#include <string>

namespace deln::sim {

// Opens a pseudo-terminal pair in raw mode: the master non-blocking, the slave held open so the
// master never sees a hang-up when a client closes its end. On failure says why on standard
// error and returns false; descriptors already opened are left in `master` and `slave`.
bool OpenPty(int& master, int& slave, std::string& path);

// Sets close-on-exec on a descriptor and adds the given file status flags (O_NONBLOCK, or 0).
void AddFlags(int fd, int statusFlags);

}  // namespace deln::sim
