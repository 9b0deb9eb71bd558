#pragma once

#include "payment/AudioReaderSDK/AudioSmartCardReaderDelegate.h"
#include "platform/foundation/Bytes.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace payment::test {

// Hears scanned codes as bytes with their type.
struct BarcodeRecorder : AudioSmartCardReaderDelegate {
    void barcodeNSData(const platform::Bytes& code, int type) override {
        codes.push_back(code);
        types.push_back(type);
    }
    std::vector<platform::Bytes> codes;
    std::vector<int> types;
};

// A reply of the barcode engine: a type byte or a symbology identifier, then the code.
inline platform::Bytes barcodeReply(std::initializer_list<uint8_t> head, const std::string& code) {
    platform::Bytes reply(head);
    const platform::Bytes c = platform::bytesOf(code);
    reply.insert(reply.end(), c.begin(), c.end());
    return reply;
}

} // namespace payment::test
