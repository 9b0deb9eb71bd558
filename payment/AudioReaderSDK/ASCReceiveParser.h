#pragma once

#include "payment/AudioReaderSDK/ASCFrame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace payment {

// The reader's reply to one command: the status (100 for success) and the data field.
struct ASCResponse {
    int status = 100;
    std::vector<uint8_t> data;
};

// Cuts the byte stream from the reader into response frames and SYNs. Bytes arrive on the audio
// thread; the command thread takes the response. It works in place in fixed buffers, sized so
// that every frame a valid header announces fits whole.
class ASCReceiveParser {
public:
    static constexpr size_t kCapacity = ascframe::kMaxResponseData + ascframe::kOverhead;

    // What one call to `receive` found.
    struct Found {
        int syns = 0;
        bool response = false;
    };

    // Room left for bytes not yet parsed.
    size_t space() const;
    // Appends at most `space()` of the bytes (the rest are dropped) and parses what is there.
    Found receive(const uint8_t* bytes, size_t length);
    // Drops unparsed bytes and any response not yet taken, before a new command goes out.
    void reset();
    // The good response frame parsed since the last reset, once.
    std::optional<ASCResponse> takeResponse();

private:
    Found parse();
    void drop(size_t n);

    mutable std::mutex mutex_;
    std::array<uint8_t, kCapacity> buffer_{};
    size_t count_ = 0;
    std::array<uint8_t, ascframe::kMaxResponseData> response_{};
    size_t responseLength_ = 0;
    int responseStatus_ = 100;
    bool responseReady_ = false;
};

} // namespace payment
