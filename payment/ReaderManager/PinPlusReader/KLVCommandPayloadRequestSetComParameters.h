#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"

#include <optional>

namespace payment {

// Sets the audio line's carrier frequency and precarrier length (module 1, command 16): a
// constructed element E1 holding one C1 element of 4 bytes for each value given.
class KLVCommandPayloadRequestSetComParameters : public KLVCommandPayloadRequest {
public:
    using KLVCommandPayloadRequest::KLVCommandPayloadRequest;

    // Frequency in Hz, sent in thousandths; a frequency of 0 or less and a precarrier length of
    // 0 are left out. None when both are missing.
    static std::shared_ptr<KLVCommandPayloadRequestSetComParameters>
    setComParametersPayloadWithFrequency(std::optional<double> frequency,
                                         std::optional<uint32_t> precarrierLength);

protected:
    std::string className() const override { return "KLVCommandPayloadRequestSetComParameters"; }
    size_t visibleByteCount() const override { return length(); }
};

} // namespace payment
