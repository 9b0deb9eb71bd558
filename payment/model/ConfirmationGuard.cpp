/*
 * Refuses a record only when its confirmation is unset although the source JSON carries a non-null
 * one; an absent or null confirmation passes.
 */
#include "payment/model/ConfirmationGuard.h"

#include "payment/model/JsonSent.h"

#include "platform/foundation/Log.h"

#include <string>

namespace payment {

bool confirmationReadAsSent(const NRVJSONObject& record, const Json* json) {
    if (record.value("confirmation").isUnset() && jsonSent(json, "confirmation")) {
        platform::log(std::string(record.className()) + " refused: its confirmation is invalid");
        return false;
    }
    return true;
}

} // namespace payment
