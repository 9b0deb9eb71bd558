// What a card reader notifies on its Bluetooth LE data characteristic: stuffed bytes in
// notifications of any size, cut anywhere, escapes included.

#include "fuzz/FuzzInput.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothByteStuffing.h"

#include <algorithm>
#include <vector>

using platform::Bytes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size == 0) {
        return 0;
    }
    const size_t chunk = static_cast<size_t>(data[0] % 24) + 1;
    payment::KLVBluetoothMessageDecoder decoder;
    std::vector<Bytes> messages;
    for (size_t at = 1; at < size; at += chunk) {
        Bytes value(data + at, data + std::min(size, at + chunk));
        decoder.processInputData(value, [&](const Bytes& m) { messages.push_back(m); });
    }
    // Whatever came out survives its own encoding unchanged.
    for (const auto& message : messages) {
        if (message.empty()) {
            continue;
        }
        payment::KLVBluetoothMessageDecoder again;
        std::vector<Bytes> back;
        again.processInputData(payment::dataByEncodingData(message),
                               [&](const Bytes& m) { back.push_back(m); });
        fuzz::require(back == std::vector<Bytes>{message});
    }
    // And the input as one message travels whole.
    Bytes whole(data + 1, data + size);
    if (!whole.empty()) {
        payment::KLVBluetoothMessageDecoder roundTrip;
        std::vector<Bytes> back;
        roundTrip.processInputData(payment::dataByEncodingData(whole),
                                   [&](const Bytes& m) { back.push_back(m); });
        fuzz::require(back == std::vector<Bytes>{whole});
    }
    return 0;
}
