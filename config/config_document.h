#pragma once

// Reading a configuration file: the document checked whole, every value of it for type, unit and
// range. Not for use outside config/.

#include <QByteArray>
#include <string_view>
#include <vector>

#include "config/config_values.h"

namespace deln::config_file {

struct FileValue {
    const ValueKey* key;
    Number file;
};

// Every value of the document, checked, in the order of ValueKeys(). Any fault throws
// ConfigError with the message.
std::vector<FileValue> ReadValues(const QByteArray& document, std::string_view fileName,
                                  std::string_view separator);

}  // namespace deln::config_file
