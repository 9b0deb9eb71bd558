#pragma once

#include "payment/model/Value.h"

#include "platform/foundation/Error.h"
#include "platform/ui/Color.h"

#include <optional>
#include <string>

namespace payment {

// Typed reads out of a decoded JSON object: the value under the key when it has the named
// type, else none (also when `dict` is not an object).
const Json* numberForKey(const Json& dict, std::string_view key);
std::optional<std::string> stringForKey(const Json& dict, std::string_view key);
const Json* arrayForKey(const Json& dict, std::string_view key);
const Json* dictionaryForKey(const Json& dict, std::string_view key);

// Stores the value under the key when both are present; otherwise leaves `dict` unchanged.
void klv_safeSetObject(Json& dict, const std::optional<std::string>& key,
                       const std::optional<Json>& value);

// The user-info key of a server error under which the back end's error object is kept, as
// JSON text.
inline constexpr const char* JSONRPCErrorJSONObjectKey = "JSONObject";
// The "data" member of the server's error object held by `error`; none when the error holds no
// error object or it is not a JSON object.
std::optional<Json> errorData(const platform::Error& error);

// A colour from 0..255 components.
platform::ui::Color colorWithRGB(int red, int green, int blue, double alpha = 1.0);

} // namespace payment
