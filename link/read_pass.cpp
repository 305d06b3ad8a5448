/*
 * Hands out registers one by one and tracks whether their frames went out in full.
 */
#include "link/read_pass.h"

namespace deln {

std::optional<std::uint8_t> ReadRequests::Next() {
    if (ended_ || done_ >= Total()) {
        return std::nullopt;
    }
    // Counts the request when it is handed out, before its outcome is known.
    return registers_[static_cast<std::size_t>(done_++)];
}

void ReadRequests::Sent(bool full) {
    if (full) {
        return;
    }
    allFull_ = false;
    if (shortWrites_ == ShortWrites::EndThePass) {
        ended_ = true;
    }
}

bool RunReadRequests(std::span<const std::uint8_t> registers,
                     const std::function<bool(std::uint8_t reg)>& send,
                     const std::function<void(int done)>& progress, ShortWrites shortWrites) {
    ReadRequests run(registers, shortWrites);
    while (const std::optional<std::uint8_t> reg = run.Next()) {
        // Next has already counted this register, hence the minus one: three registers report 0,
        // 1, 2, then 3 after the loop. A cut run skips that last report.
        if (progress) {
            progress(run.Done() - 1);
        }
        run.Sent(send(*reg));
    }
    if (progress && !run.Cut()) {
        progress(run.Done());
    }
    return run.AllFull();
}

}  // namespace deln
