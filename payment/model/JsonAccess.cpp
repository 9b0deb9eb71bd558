/*
 * Reads typed members out of decoded JSON, stores optional ones, and unpacks the error object kept
 * as text in an error's user info. The typed getters share one lookup that turns a wrong
 * container, a missing key and a wrong type into the same null result.
 */
#include "payment/model/JsonAccess.h"

namespace payment {

namespace {

// The result points into `dict`, so it must not be used after `dict` is destroyed or the member is
// removed.
const Json* memberIf(const Json& dict, std::string_view key, bool (Json::*is)() const noexcept) {
    if (!dict.is_object()) {
        return nullptr;
    }
    auto it = dict.find(key);
    return it != dict.end() && ((*it).*is)() ? &*it : nullptr;
}

} // namespace

const Json* numberForKey(const Json& dict, std::string_view key) {
    if (const Json* number = memberIf(dict, key, &Json::is_number)) {
        return number;
    }
    // JSON booleans are a type apart from numbers, so `true` needs this second lookup to be
    // accepted.
    return memberIf(dict, key, &Json::is_boolean);
}

std::optional<std::string> stringForKey(const Json& dict, std::string_view key) {
    if (const Json* text = memberIf(dict, key, &Json::is_string)) {
        return text->get<std::string>();
    }
    return std::nullopt;
}

const Json* arrayForKey(const Json& dict, std::string_view key) {
    return memberIf(dict, key, &Json::is_array);
}

const Json* dictionaryForKey(const Json& dict, std::string_view key) {
    return memberIf(dict, key, &Json::is_object);
}

void klv_safeSetObject(Json& dict, const std::optional<std::string>& key,
                       const std::optional<Json>& value) {
    // A null `dict` is let through because indexing it by key turns it into an object; indexing an
    // array or a string that way would throw.
    if (!key || !value || !(dict.is_object() || dict.is_null())) {
        return;
    }
    dict[*key] = *value;
}

std::optional<Json> errorData(const platform::Error& error) {
    auto it = error.userInfo.find(JSONRPCErrorJSONObjectKey);
    if (it == error.userInfo.end()) {
        return std::nullopt;
    }
    // With exceptions turned off, malformed text yields a discarded value, which the object check
    // below rejects.
    Json object = Json::parse(it->second, nullptr, false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    auto data = object.find("data");
    if (data == object.end()) {
        return std::nullopt;
    }
    return *data;
}

platform::ui::Color colorWithRGB(int red, int green, int blue, double alpha) {
    return platform::ui::Color::rgb(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

} // namespace payment
