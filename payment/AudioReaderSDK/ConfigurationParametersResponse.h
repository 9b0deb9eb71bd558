#pragma once

#include "payment/AudioReaderSDK/EMVTLV.h"

#include <cstdint>
#include <vector>

namespace payment {

// The kernel's configuration as its tag list reports it; a field whose tag is absent is 0.
class ConfigurationParametersResponse {
public:
    ConfigurationParametersResponse() = default;
    explicit ConfigurationParametersResponse(const std::vector<EMVTLV>& tags);

    uint32_t result() const { return result_; }
    uint32_t state() const { return state_; }
    uint32_t version() const { return version_; }
    uint32_t maxSize() const { return maxSize_; }

private:
    uint32_t result_ = 0;
    uint32_t state_ = 0;
    uint32_t version_ = 0;
    uint32_t maxSize_ = 0;
};

} // namespace payment
