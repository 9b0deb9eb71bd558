#pragma once

#include "payment/AudioReaderSDK/KernelStatusRecord.h"

namespace payment {

// The kernel's reply to a reset of its parameters.
class ResetParametersResponse : public KernelStatusRecord {
public:
    ResetParametersResponse() = default;
    explicit ResetParametersResponse(const platform::Bytes& data) : KernelStatusRecord(data) {}

    // The most parameter data the kernel takes.
    int maxSize() const { return count(); }
};

} // namespace payment
