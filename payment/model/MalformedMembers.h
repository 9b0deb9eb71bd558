#pragma once

#include "payment/model/RecordClass.h"
#include "payment/model/Value.h"

#include <string_view>

namespace payment {

// For lists where one bad entry must not cost the others (history rows, branding logos): reads
// `json` with `read` after dropping every member of the array under `key` that does not read as
// a record of `itemClass`, one log line per dropped member. Other values go to `read` unchanged.
RecordPtr readSkippingMalformedMembers(const Json* json, std::string_view key,
                                       const RecordClass& itemClass, RecordClass::Reader read);

} // namespace payment
