/*
 * Checks which requests RunReadRequests sends, what progress it reports and what it returns when
 * requests go out in full, are written short or throw. Recording callbacks take the place of the
 * port, and the records are compared with complete expected lists, so an extra or missing call
 * shows up.
 */
#include "link/read_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "link/registers.h"

namespace deln {
namespace {

struct Outcome {
    std::vector<int> sent;
    std::vector<int> progress;
    bool result = false;
};

// The read-all list with the request for `shortReg` (or none) written short.
Outcome ReadAll(int shortReg, ShortWrites mode, int throwReg = -1) {
    Outcome run;
    const auto send = [&](std::uint8_t reg) {
        // The throw comes before the recording, so the failing register is missing from `sent`.
        // The default of -1 matches no register.
        if (reg == throwReg) {
            throw std::runtime_error("port");
        }
        run.sent.push_back(reg);
        return reg != shortReg;
    };
    const auto progress = [&](int done) { run.progress.push_back(done); };
    try {
        run.result = RunReadRequests(kReadAllList, send, progress, mode);
    } catch (const std::runtime_error&) {
        // The error passes out of RunReadRequests; what was recorded up to then stays in `run`.
        run.result = false;
    }
    return run;
}

TEST(ReadRequests, Outcomes) {
    struct Case {
        const char* name;
        int shortReg;
        ShortWrites mode;
        int throwReg;
        std::vector<int> sent;
        std::vector<int> progress;
        bool result;
    };
    const std::vector<int> all = {1, 2, 9, 17, 19, 20, 21, 22, 25, 50, 53, 10};
    const std::vector<int> steps = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Progress starts with 0 before a request is counted, so twelve requests give thirteen values.
    // When the short write of 17 ends the pass, 17 has been sent but not counted; when the pass
    // goes on it is counted, yet the result is false.
    const Case cases[] = {
        {"all in full", -1, ShortWrites::EndThePass, -1, all, steps, true},
        {"short write ends the device pass",
         17,
         ShortWrites::EndThePass,
         -1,
         {1, 2, 9, 17},
         {0, 1, 2, 3},
         false},
        {"the reference pass goes on", 17, ShortWrites::GoOn, -1, all, steps, false},
        {"an error leaves at its request",
         -1,
         ShortWrites::GoOn,
         19,
         {1, 2, 9, 17},
         {0, 1, 2, 3, 4},
         false},
    };
    for (const Case& c : cases) {
        const Outcome run = ReadAll(c.shortReg, c.mode, c.throwReg);
        EXPECT_EQ(run.sent, c.sent) << c.name;
        EXPECT_EQ(run.progress, c.progress) << c.name;
        EXPECT_EQ(run.result, c.result) << c.name;
    }
}

TEST(ReadRequests, NoProgressForThePoll) {
    std::vector<int> sent;
    // The empty braces pass no progress callback, and the pass must run without one.
    EXPECT_TRUE(RunReadRequests(
        kDevicePollList, [&](std::uint8_t reg) { return sent.push_back(reg), true; }, {},
        ShortWrites::EndThePass));
    EXPECT_EQ(sent, (std::vector<int>{52, 25, 10}));
}

}  // namespace
}  // namespace deln
