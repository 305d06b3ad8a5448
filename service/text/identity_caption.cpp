/*
 * Pairs the still untranslated pattern with three numbers in the order of its placeholders; Tr()
 * fills them in later.
 */
#include "service/text/identity_caption.h"

#include <string>

namespace deln {

MarkedText IdentityCaption(std::string_view text, const DeviceData& record) {
    return {text,
            {std::to_string(static_cast<unsigned>(record.serialNumber)),
             std::to_string(static_cast<unsigned>(record.versionMajor)),
             std::to_string(static_cast<unsigned>(record.versionMinor))}};
}

}  // namespace deln
