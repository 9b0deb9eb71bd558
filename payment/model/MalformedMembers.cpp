#include "payment/model/MalformedMembers.h"

#include "platform/foundation/Log.h"

#include <string>

namespace payment {

namespace {

Json readableMembers(const Json& members, std::string_view key, const RecordClass& itemClass) {
    Json kept = Json::array();
    for (size_t index = 0; index < members.size(); ++index) {
        const Json& member = members[index];
        if (member.is_object() && itemClass.read(&member) != nullptr) {
            kept.push_back(member);
            continue;
        }
        // Only the position: a row may carry account or card details.
        platform::log(std::string(itemClass.name) + ": skipped malformed entry " +
                      std::to_string(index) + " of \"" + std::string(key) + "\"");
    }
    return kept;
}

} // namespace

RecordPtr readSkippingMalformedMembers(const Json* json, std::string_view key,
                                       const RecordClass& itemClass, RecordClass::Reader read) {
    if (json == nullptr || !json->is_object()) {
        return read(json);
    }
    auto found = json->find(key);
    if (found == json->end() || !found->is_array()) {
        return read(json);
    }
    Json filtered = *json;
    filtered[std::string(key)] = readableMembers(*found, key, itemClass);
    return read(&filtered);
}

} // namespace payment
