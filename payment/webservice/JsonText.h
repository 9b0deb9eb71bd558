#pragma once

#include "payment/model/Value.h"
#include "platform/foundation/Result.h"

#include <string>

namespace payment {

// Answers nested deeper than this are refused before they are decoded: nothing the back end
// sends comes near it, and every later walk over a value recurses.
inline constexpr size_t maxJsonNesting = 256;

// The JSON reader of the client: UTF-8 JSON text to a value, or an error of
// JSONReaderErrorDomain whose "JSONObject" entry holds the text ("" when it is not UTF-8).
platform::Result<Json> parseJsonText(const std::string& text);
// Compact JSON text of a value; text that is not UTF-8 is replaced, never thrown over.
std::string jsonText(const Json& json);

} // namespace payment
