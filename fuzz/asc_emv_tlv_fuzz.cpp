// What the reader's EMV kernel sends as a tag list: any bytes through the decoder. A list it
// takes holds no value beyond the length limit and comes back unchanged through the encoder.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/EMVTLV.h"

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::Bytes bytes(data, data + size);
    auto decoded = EMVTLV::decodeTags(bytes);
    if (!decoded.ok()) {
        return 0;
    }
    size_t valueBytes = 0;
    for (const auto& element : *decoded) {
        fuzz::require(element.data().size() <= EMVTLV::kMaxLength);
        valueBytes += element.data().size();
        (void)element.description();
    }
    fuzz::require(valueBytes <= size);
    auto again = EMVTLV::decodeTags(EMVTLV::encodeTags(*decoded));
    fuzz::require(again.ok() && *again == *decoded);
    return 0;
}
