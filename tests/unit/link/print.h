#pragma once

// Readable failure output for the link's values in the tests.

#include <ostream>

#include "link/decode.h"
#include "link/register_table.h"

namespace deln {

inline void PrintTo(const ShowText& s, std::ostream* os) {
    *os << "{target " << static_cast<int>(s.target) << ", row " << s.row << ", \"" << s.text
        << "\"}";
}

inline void PrintTo(const RegisterInfo& r, std::ostream* os) {
    *os << "register " << static_cast<int>(r.reg);
}

}  // namespace deln
