#pragma once

#include "payment/model/Value.h"

#include <string>
#include <string_view>

namespace payment {

inline constexpr std::string_view secretMask = "***";

// Whether a parameter of this name may hold a password, a token, a key, a PIN, card data or
// a credential's digest (a refund's "authentication"); such values never reach a log or a
// description.
bool isSecretKey(std::string_view name);
// Compact JSON text with the values of secret keys, at any depth, and texts holding a long run
// of digits (a card number under any name) replaced by the mask.
std::string maskedText(const Json& json);

} // namespace payment
