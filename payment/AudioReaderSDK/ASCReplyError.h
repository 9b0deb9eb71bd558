#pragma once

#include "platform/foundation/Error.h"

namespace payment {

// The error for a reader reply that does not fit its layout (too short, a length beyond the
// bytes present, a field too long for the record it fills): a communication error, as for a
// garbled frame, so callers retry or give up as they do for one.
platform::Error malformedReplyError();

} // namespace payment
