#pragma once

#include "payment/model/NRVJSONObject.h"

namespace payment {

// Whether a button or a proposal read from `json` holds the confirmation the JSON sent (or the
// JSON sent none). When a sent "confirmation" did not read, the holder must be refused, with a
// log line: acting on it would skip the dialog that guards a possibly destructive action.
bool confirmationReadAsSent(const NRVJSONObject& record, const Json* json);

} // namespace payment
