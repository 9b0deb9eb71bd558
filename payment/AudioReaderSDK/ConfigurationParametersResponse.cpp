/*
 * Fills the configuration from a tag list, one EMVTLV::lastTagValue() lookup per field, without
 * changing the list.
 */
#include "payment/AudioReaderSDK/ConfigurationParametersResponse.h"

namespace payment {

ConfigurationParametersResponse::ConfigurationParametersResponse(const std::vector<EMVTLV>& tags)
    : result_(EMVTLV::lastTagValue(0xC1, tags)), state_(EMVTLV::lastTagValue(0xC6, tags)),
      version_(EMVTLV::lastTagValue(0xDF10, tags)), maxSize_(EMVTLV::lastTagValue(0xDF11, tags)) {}

} // namespace payment
