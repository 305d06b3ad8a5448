#pragma once

#include <stdexcept>
#include <string>

#include "link/text.h"

namespace deln {

// Texts of the errors below; %1 and %2 stand for the input and the limit.
inline constexpr const char* kNotWholeText =
    DELN_TR_NOOP("deln", "\"%1\" не является целым числом");
inline constexpr const char* kNotNumberText = DELN_TR_NOOP("deln", "\"%1\" не является числом");
inline constexpr const char* kNotDeviceNumberText =
    DELN_TR_NOOP("deln", "\"%1\" не является номером прибора от 0 до 255");
inline constexpr const char* kPayloadTooLongText =
    DELN_TR_NOOP("deln", "Запрос не отправлен: данные длиной %1 байт, допускается не более %2");

// A cell or edit text that is not the number it should be. The text names the input.
class ConversionError : public TextError {
  public:
    using TextError::TextError;
};

// A request that cannot be laid out as the meter expects it.
class FrameError : public TextError {
  public:
    using TextError::TextError;
};

}  // namespace deln
