#pragma once

#include "payment/model/Value.h"

#include <optional>
#include <string>

namespace payment {

// What a setter of an optional string or integer property stores: none becomes unset.
inline Value optionalStringValue(const std::optional<std::string>& v) {
    return v ? Value(*v) : Value();
}
inline Value optionalIntegerValue(std::optional<long long> v) {
    return v ? Value(Json(*v)) : Value();
}

// Whether the back end sent something other than null under the key.
inline bool jsonSent(const Json* json, const std::string& key) {
    if (!json || !json->is_object()) {
        return false;
    }
    auto it = json->find(key);
    return it != json->end() && !it->is_null();
}

} // namespace payment
