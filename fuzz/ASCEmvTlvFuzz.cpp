// What the reader's EMV kernel sends as a tag list: any bytes through the decoder, the tag
// preprocessing and the kernel's reply records. A list the decoder takes holds no value beyond
// the length limit and comes back unchanged through the encoder.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/AudioReaderSDK/EMVTLV.h"
#include "payment/AudioReaderSDK/ResetParametersResponse.h"
#include "payment/AudioReaderSDK/TransactionResponse.h"

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::Bytes bytes(data, data + size);
    (void)ResetParametersResponse(bytes).maxSize();
    (void)TransactionResponse(bytes).isSignatureRequired();
    auto preprocessed = AudioSmartCardReader::preprocessTags(bytes);
    auto decoded = EMVTLV::decodeTags(bytes);
    if (!decoded.ok()) {
        fuzz::require(preprocessed.empty());
        return 0;
    }
    fuzz::require(EMVTLV::decodeTags(preprocessed).ok());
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
