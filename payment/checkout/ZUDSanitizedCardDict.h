#pragma once

#include "payment/checkout/ZUDReaderManager.h"

#include <optional>

namespace payment {

// The card as the payment manager may take it: the masked number, the holder ("" when none)
// and the expiry as two digits ("00" when none), with the encrypted data. None without a
// masked number or without the data.
std::optional<ZUDReaderManagerCardDict>
sanitizedCardDictionary(const ZUDReaderManagerCardData& card);

} // namespace payment
