#pragma once

// The caption a meter's group box gets after a read-all pass: the meter's role, the serial number
// and the version, from whatever the record holds at that moment. Plain text from numbers, no Qt.

#include <array>
#include <string_view>

#include "link/device_data.h"
#include "link/text.h"

namespace deln {

// %1 the serial number, %2.%3 the version.
inline constexpr const char* kDeviceIdentityText =
    DELN_TR_NOOP("deln", "Поверяемый прибор :ДЕЛН4.020-Ex №%1 версия %2.%3");
inline constexpr const char* kReferenceIdentityText =
    DELN_TR_NOOP("deln", "Эталонный прибор :ДЕЛН4.020-Ex №%1 версия %2.%3");

// The patterns above, for the check that each has its translation.
inline constexpr std::array<const char*, 2> kIdentityTextPatterns = {kDeviceIdentityText,
                                                                     kReferenceIdentityText};

// The text with the record's serial number and version, each in plain decimal.
MarkedText IdentityCaption(std::string_view text, const DeviceData& record);

}  // namespace deln
