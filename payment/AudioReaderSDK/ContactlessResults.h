#pragma once

#include "payment/AudioReaderSDK/ASCError.h"
#include "platform/foundation/Bytes.h"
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

inline bool outsideRange(int value, int first, int last) {
    return value < first || value > last;
}

// The block size kept in the card's slot; nothing for a card without blocks, where no length
// is a whole number of them.
std::optional<int> contactlessBlockSize(int card);

// The checks of a block read, in order: the slot, the first block (0..255), the length (whole
// blocks of the card).
std::optional<platform::Error> blockReadError(int card, int startBlock, int length);

// The checks of a block write, in order: the slot, the data, the first block (0..255), the
// data's length (whole blocks of the card), the last failing with `lengthMessage`.
std::optional<platform::Error> blockWriteError(int card, int startBlock,
                                               const std::optional<platform::Bytes>& data,
                                               std::string_view lengthMessage);

} // namespace payment
