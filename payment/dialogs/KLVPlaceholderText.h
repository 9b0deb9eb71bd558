#pragma once

#include "payment/model/Value.h"

#include <string>

namespace payment {

// The text with every placeholder, a "%" followed by characters that are neither "%" nor white
// space and a closing "%", replaced by the value under the key between the signs; a key without
// a value (an empty key included) removes its placeholder. Texts are put in as they are, true
// and false as "true" and "false", numbers as written; dictionaries and lists (a card entry's
// numbers, for one) put in nothing, so that no such value ever shows in a title.
std::string fillPlaceholders(const std::string& text, const Json& values);

} // namespace payment
