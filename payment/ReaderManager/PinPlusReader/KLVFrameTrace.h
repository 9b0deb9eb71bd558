#pragma once

#include "platform/foundation/Bytes.h"

#include <string>

namespace payment {

// A trace line's view of frame bytes: length, sequence number and, for unprotected frames,
// module and command id. Payload data never appears: protected frames and card replies travel
// in it.
std::string frameTrace(const platform::Bytes& frame);

} // namespace payment
