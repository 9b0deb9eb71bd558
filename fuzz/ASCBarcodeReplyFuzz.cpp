// What the audio reader's barcode engine answers to a poll: any bytes, reported in every type
// mode and with the duplicate filter, to delegates that take bytes and text.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/ASCBarcodeNotify.h"
#include "payment/AudioReaderSDK/ASCBarcodeTypes.h"

using namespace payment;

namespace {

struct Listener : AudioSmartCardReaderDelegate {
    void barcodeNSData(const platform::Bytes& code, int type) override {
        fuzz::require(PREFIX_barcodeType2Text(type, 1) != nullptr);
        barcodeData(barcodeText(code), type);
    }
    void barcodeData(const std::string& code, int) override { length += code.size(); }
    size_t length = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::Bytes reply(data, data + size);
    auto listener = std::make_shared<Listener>();
    std::vector<std::shared_ptr<AudioSmartCardReaderDelegate>> delegates{listener, nullptr};
    for (int typeMode : {-1, 0, 1, 2}) {
        PREFIX_notifyBarcode(delegates, reply, typeMode, typeMode == 0 ? 4 : 1);
    }
    fuzz::require(listener->length <= 3 * size);
    return 0;
}
