#pragma once

#include "payment/AudioReaderSDK/KernelStatusRecord.h"

namespace payment {

// The kernel's reply to one chunk of parameters.
class LoadParametersResponse : public KernelStatusRecord {
public:
    LoadParametersResponse() = default;
    explicit LoadParametersResponse(const platform::Bytes& data) : KernelStatusRecord(data) {}

    // How many parameter bytes the kernel holds so far.
    int dataReceived() const { return count(); }
};

} // namespace payment
