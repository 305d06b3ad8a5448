#pragma once

// A pass: a run of frames that one line carries alone, one after the other. The line channel
// asks the pass for its next frame only when the previous one has left (or its time-out has
// passed), so the window's event loop runs between frames and is never held by the line.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "link/text.h"

namespace deln {

class LinePass {
  public:
    virtual ~LinePass() = default;

    // The next frame to write, or nothing when the pass is over. May throw: the pass then ends
    // with that error.
    virtual std::optional<std::vector<std::uint8_t>> Next() = 0;
    // How the frame Next gave went out: in full, or short when its time-out passed.
    virtual void Sent(bool full) = 0;
    // The frame's write failed (the port is closed or went away). Throw to end the pass with the
    // error, as a pass does by default; return to go on with the next frame.
    virtual void Failed(std::exception_ptr error) { std::rethrow_exception(error); }
    // What the pass has not done yet, for the status when it is stopped.
    virtual MarkedText NotDone() const = 0;
};

// A poll tick gives way: a command that comes while one runs waits behind it.
enum class PassKind { Poll, Command };

struct PassEnd {
    enum class How { Done, Stopped, Failed };
    How how = How::Done;
    bool allFull = true;       // every frame written went out in full
    std::exception_ptr error;  // Failed: why
    MarkedText notDone;        // Stopped: what was not done

    bool Done() const { return how == How::Done; }
};

// Told once when the pass ends. It must not throw: the window runs it under its error display.
using PassFinished = std::function<void(const PassEnd&)>;

}  // namespace deln
