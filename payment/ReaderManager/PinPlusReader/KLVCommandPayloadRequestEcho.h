#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"

namespace payment {

// Asks the reader to answer with a response of a given length (module 1, command 254); the data
// is that length (big-endian, low 16 bits) followed by the bytes to echo.
class KLVCommandPayloadRequestEcho : public KLVCommandPayloadRequest {
public:
    using KLVCommandPayloadRequest::KLVCommandPayloadRequest;

    static std::shared_ptr<KLVCommandPayloadRequestEcho>
    echoWithPayloadData(const platform::Bytes& bytes, unsigned responseLength);
    // With that many random bytes.
    static std::shared_ptr<KLVCommandPayloadRequestEcho>
    echoWithPayloadLength(size_t payloadLength, unsigned responseLength);
    static std::shared_ptr<KLVCommandPayloadRequestEcho>
    echoWithPayloadLength(size_t payloadLength);

protected:
    std::string className() const override { return "KLVCommandPayloadRequestEcho"; }
};

} // namespace payment
