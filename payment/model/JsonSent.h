#pragma once

#include "payment/model/Value.h"

#include <string>

namespace payment {

// Whether the back end sent something other than null under the key; the generic reader
// leaves a property unset both when nothing was sent and when what was sent did not read.
inline bool jsonSent(const Json* json, const std::string& key) {
    if (!json || !json->is_object()) {
        return false;
    }
    auto it = json->find(key);
    return it != json->end() && !it->is_null();
}

} // namespace payment
