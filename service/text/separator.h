#pragma once

#include <string>

namespace deln {

// The decimal separator of the user's locale, for every number shown or read.
std::string DecimalSeparator();

}  // namespace deln
