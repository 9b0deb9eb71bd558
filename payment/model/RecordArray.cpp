/*
 * Turns a decoded JSON array into records through the reader of the given class, leaving the cast
 * to a concrete type to the header's template.
 */
#include "payment/model/RecordArray.h"

namespace payment {

std::vector<RecordPtr> arrayWithJson(const Json* json, const RecordClass* itemsClass) {
    std::vector<RecordPtr> out;
    // A value that is present but not an array gives an empty result too.
    if (!json || !json->is_array() || !itemsClass) {
        return out;
    }
    for (const Json& member : *json) {
        if (!member.is_object()) {
            continue;
        }
        if (RecordPtr record = itemsClass->read(&member)) {
            out.push_back(std::move(record));
        }
    }
    return out;
}

} // namespace payment
