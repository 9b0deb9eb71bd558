#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>
#include <string>

namespace payment {

// The card the audio-jack smart-card reader reported, as the reader manager hands it on: the
// encrypted card data and what the reader shows of the card in the clear.
struct ZUDReaderManagerCardDict {
    struct InfoDict {
        // Masked by the reader: first six and last four digits.
        std::optional<std::string> accountNumber;
        std::optional<std::string> accountHolder;
        std::optional<std::string> expYear;
        std::optional<std::string> expMonth;
    };

    std::optional<platform::Bytes> data;
    std::optional<InfoDict> infoDict;
};

} // namespace payment
