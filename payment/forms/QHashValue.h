#pragma once

// The form library's digest value and hex digest are those of the payment model, so a hashed
// field and the web-service client always agree on a digest.
#include "payment/model/HashValue.h"

namespace payment {

using QHashValue = HashValue;

} // namespace payment
