#pragma once

#include "payment/model/RecordClass.h"
#include "payment/model/Value.h"

#include <string_view>

namespace payment {

// The members of `array` read as records of `itemClass`, each read once where it stands; a
// member that does not read as one is left out, with a log line naming its position under `key`.
ValueArray readSkippingMalformedMembers(const Json& array, std::string_view key,
                                        const RecordClass& itemClass);

} // namespace payment
