/*
 * Reads a JSON array into records while tolerating bad entries, so one unreadable member does not
 * cost the rest. Kept records stay in order, but their indexes shift after a skip.
 */
#include "payment/model/MalformedMembers.h"

#include "platform/foundation/Log.h"

#include <string>

namespace payment {

ValueArray readSkippingMalformedMembers(const Json& array, std::string_view key,
                                        const RecordClass& itemClass) {
    ValueArray kept;
    kept.reserve(array.size());
    for (size_t index = 0; index < array.size(); ++index) {
        const Json& member = array[index];
        // The object test comes first, so read is not called for a string, number or null member.
        if (RecordPtr record = member.is_object() ? itemClass.read(&member) : nullptr) {
            kept.emplace_back(std::move(record));
            continue;
        }
        // Only the position: a row may carry account or card details.
        platform::log(std::string(itemClass.name) + ": skipped malformed entry " +
                      std::to_string(index) + " of \"" + std::string(key) + "\"");
    }
    return kept;
}

} // namespace payment
