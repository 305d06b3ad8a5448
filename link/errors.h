#pragma once

#include <stdexcept>
#include <string>

namespace deln {

// A cell or edit text that is not the number it should be. The text names the input.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A request that cannot be laid out as the meter expects it.
class FrameError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace deln
