#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string base64Encode(const Bytes& data);
// Standard alphabet with padding; none for text that is not valid Base64.
std::optional<Bytes> base64Decode(std::string_view text);

} // namespace platform
