#include "payment/model/ConfirmationGuard.h"

#include "platform/foundation/Log.h"

#include <string>

namespace payment {

namespace {

bool confirmationWasSent(const Json* json) {
    if (!json || !json->is_object()) {
        return false;
    }
    const auto sent = json->find("confirmation");
    return sent != json->end() && !sent->is_null();
}

} // namespace

bool confirmationReadAsSent(const NRVJSONObject& record, const Json* json) {
    if (record.value("confirmation").isUnset() && confirmationWasSent(json)) {
        platform::log(std::string(record.className()) + " refused: its confirmation is invalid");
        return false;
    }
    return true;
}

} // namespace payment
