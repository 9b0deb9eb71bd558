#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"

#include <string_view>

namespace payment {

// Shows text on the reader's display (module 1, command 11): display time, two flags, the line
// count, then each line as 00 L text 00 FF (9 × line index).
class KLVCommandPayloadRequestDisplayText : public KLVCommandPayloadRequest {
public:
    using KLVCommandPayloadRequest::KLVCommandPayloadRequest;

    // Diacritics are removed and the text is split at newlines; a display time of 0 or less
    // shows the text until further notice.
    static std::shared_ptr<KLVCommandPayloadRequestDisplayText>
    displayTextCommandWithString(std::string_view text, double displayTimeInterval);

protected:
    std::string className() const override { return "KLVCommandPayloadRequestDisplayText"; }
};

} // namespace payment
