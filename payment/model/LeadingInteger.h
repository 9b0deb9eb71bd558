#pragma once

#include <string_view>

namespace payment {

// The integer a text starts with, as the back end's number-like strings are read: leading blanks
// and one sign allowed, reading stops at the first non-digit, 0 when there are no digits.
// Saturates at plus or minus 10^9, so no caller's arithmetic on it can overflow.
long long leadingIntegerValue(std::string_view text);

} // namespace payment
