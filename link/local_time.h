#pragma once

// The PC's local time broken down, the same way on every system the program builds for.

#include <ctime>
#include <optional>

namespace deln {

// The local breakdown of `t`, or nothing where the C library cannot give one (a time beyond the
// years it handles).
std::optional<std::tm> LocalTime(std::time_t t);

}  // namespace deln
