#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

#include <optional>

namespace payment {

// What entering protected mode gives: the protected-mode record, fresh or, when the reader could
// not give a new one, the record kept from before (none if none was ever kept), and the error of
// the step that failed. A fresh record comes without an error.
struct ASCProtectedModeResult {
    std::optional<platform::Bytes> record;
    std::optional<platform::Error> error;
};

} // namespace payment
