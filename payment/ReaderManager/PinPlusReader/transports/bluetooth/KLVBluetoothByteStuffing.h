#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>

namespace payment {

// The byte-stuffing code that carries DEZ+ frames over the Bluetooth LE data characteristic:
// zero bytes and the code's own bytes are escaped, and each message ends with 0E 0E.
platform::Bytes dataByEncodingData(const platform::Bytes& data);

// Gathers messages from notifications of any size; an escape cut between two notifications
// is completed by the next one.
class KLVBluetoothMessageDecoder {
public:
    // Takes one notification and hands each whole message it completes to `message`, also a
    // message that follows another in the same notification, which must not wait for a later
    // notification that may never come.
    template <typename OnMessage>
    void processInputData(const platform::Bytes& value, OnMessage&& message) {
        if (value.empty()) {
            return;
        }
        platform::Bytes input = value;
        while (auto whole = take(input)) {
            message(*whole);
        }
    }
    void reset();

private:
    // Decodes `input`; a completed message is returned and the bytes after it are left in
    // `input`. Without an end of message everything is consumed.
    std::optional<platform::Bytes> take(platform::Bytes& input);

    platform::Bytes buffer_;
    bool decodingDataOverlaps_ = false;
};

} // namespace payment
