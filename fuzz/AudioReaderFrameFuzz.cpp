// What the audio smart-card reader sends: any bytes, arriving in pieces of any size, through the
// receive parser; every response it takes is checked against its frame, and the same bytes are
// read as each device-information reply.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/ASCDeviceInfo.h"
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/ASCReceiveParser.h"

#include <algorithm>

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    ASCReceiveParser parser;
    size_t fed = 0;
    while (fed < size) {
        size_t piece = std::min<size_t>(size - fed, 1 + data[fed] % 31);
        auto found = parser.receive(data + fed, piece);
        fed += piece;
        fuzz::require(parser.space() <= ASCReceiveParser::kCapacity);
        if (found.response) {
            auto response = parser.takeResponse();
            fuzz::require(response.has_value());
            fuzz::require(response->data.size() <= ascframe::kMaxResponseData);
            fuzz::require(response->status >= 1 && response->status <= 128);
        }
    }
    platform::Bytes bytes(data, data + size);
    ASCDeviceInfo info;
    (void)info.setIdentification(bytes);
    info.setSerialNumber(bytes);
    fuzz::require(info.setBattery(bytes) <= 255 * 10 + 255);
    return 0;
}
