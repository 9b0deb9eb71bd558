#pragma once

#include "platform/foundation/Error.h"

#include <initializer_list>
#include <string_view>

namespace payment {

// The error domain of the audio smart-card reader's driver.
inline constexpr const char* kASCErrorDomain = "com.kelvo.AudioSmartCardReader";

// The driver's error object: `code` with the text made from `format`, each "%@" in it replaced
// by the next of `arguments` in turn.
platform::Error PREFIX_makeError(long code, std::string_view format,
                                 std::initializer_list<std::string_view> arguments = {});

// The reader's own text for an error code of its libraries; "Unknown error" for codes outside
// the reader's tables.
const char* PREFIX_getErrorDescription(int code);

} // namespace payment
