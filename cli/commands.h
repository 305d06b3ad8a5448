#pragma once

// The subcommands of deln-cli on a line: each says what it found or did, as a table for people
// or as JSON, and returns the exit status.

#include <cstdio>

#include "cli/options.h"

namespace deln {
class JournalKeeper;
}

namespace deln::cli {

struct Terminal {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool progress = false;  // standard error is a terminal
};

// Runs the command `options` names; `keeper` is the journal, null for none.
int RunCommand(const Options& options, JournalKeeper* keeper, const Terminal& terminal);

}  // namespace deln::cli
