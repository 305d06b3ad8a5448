#include "link/read_pass.h"

namespace deln {

bool RunReadRequests(std::span<const std::uint8_t> registers,
                     const std::function<bool(std::uint8_t reg)>& send,
                     const std::function<void(int done)>& progress, ShortWrites shortWrites) {
    bool allFull = true;
    int done = 0;
    for (const std::uint8_t reg : registers) {
        if (progress) {
            progress(done);
        }
        ++done;
        if (!send(reg)) {
            allFull = false;
            if (shortWrites == ShortWrites::EndThePass) {
                return false;
            }
        }
    }
    if (progress) {
        progress(done);
    }
    return allFull;
}

}  // namespace deln
