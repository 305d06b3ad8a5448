/*
 * Appends a record's numbers to the caller's prefix.
 */
#include "app/identity_caption.h"

namespace deln {

std::string IdentityCaption(std::string_view prefix, const DeviceData& record) {
    std::string caption(prefix);
    caption += std::to_string(static_cast<unsigned>(record.serialNumber));
    caption += " версия ";
    // No zero padding: serial 17, major 2 and minor 5 give "17 версия 2.5", not "2.05".
    caption += std::to_string(static_cast<unsigned>(record.versionMajor));
    caption += '.';
    caption += std::to_string(static_cast<unsigned>(record.versionMinor));
    return caption;
}

}  // namespace deln
