#pragma once

#include "payment/AudioReaderSDK/ASCError.h"
#include "platform/foundation/Result.h"

#include <optional>
#include <string_view>

namespace payment {

// The code of every argument error of the contactless operations.
inline constexpr int kContactlessArgumentError = -9;

inline platform::Error contactlessArgumentError(std::string_view message) {
    return PREFIX_makeError(kContactlessArgumentError, message);
}

inline platform::Error contactlessInvalidArgument(std::string_view name) {
    return PREFIX_makeError(kContactlessArgumentError, "Invalid argument: %@", {name});
}

// The library's code with its text. Every code but 0 is a failure: besides its own negative
// codes the library passes on the transport's statuses, and the reader's are positive.
inline platform::Error contactlessLibraryError(int result) {
    return PREFIX_makeError(result, PREFIX_getErrorDescription(result));
}

inline platform::Result<void> contactlessDone(int result) {
    if (result != 0) {
        return contactlessLibraryError(result);
    }
    return {};
}

// A card's slot: 0..3; any other number is refused before the library sees it.
std::optional<platform::Error> contactlessSlotError(int card);

} // namespace payment
