/*
 * Collects raw bytes in one buffer, cuts SYNs and response frames from its front, and keeps the
 * latest good response until it is taken. The public methods take the lock; parse() and drop()
 * rely on it being held already. A call to reset() before each command keeps remains of an earlier
 * reply out of the next one.
 */
#include "payment/AudioReaderSDK/ASCReceiveParser.h"

#include "payment/AudioReaderSDK/ASCCrc.h"
#include "payment/AudioReaderSDK/ASCTrace.h"

#include <algorithm>
#include <cstring>

namespace payment {

size_t ASCReceiveParser::space() const {
    std::lock_guard lock(mutex_);
    return kCapacity - count_;
}

ASCReceiveParser::Found ASCReceiveParser::receive(const uint8_t* bytes, size_t length) {
    std::lock_guard lock(mutex_);
    size_t n = std::min(length, kCapacity - count_);
    if (n > 0) {
        std::memcpy(buffer_.data() + count_, bytes, n);
        count_ += n;
    }
    PREFIX_LOGDATA("R", bytes, n, false);
    return parse();
}

void ASCReceiveParser::reset() {
    std::lock_guard lock(mutex_);
    count_ = 0;
    // The old bytes stay in response_; this flag alone decides whether they count as a response.
    responseReady_ = false;
}

std::optional<ASCResponse> ASCReceiveParser::takeResponse() {
    std::lock_guard lock(mutex_);
    if (!responseReady_) {
        return std::nullopt;
    }
    responseReady_ = false;
    return ASCResponse{
        responseStatus_,
        std::vector<uint8_t>(response_.begin(),
                             response_.begin() + static_cast<long>(responseLength_))};
}

void ASCReceiveParser::drop(size_t n) {
    n = std::min(n, count_);
    std::memmove(buffer_.data(), buffer_.data() + n, count_ - n);
    count_ -= n;
}

// Each pass either removes bytes from the front or leaves the loop. A break with bytes left means
// an incomplete frame, which the next receive() continues.
ASCReceiveParser::Found ASCReceiveParser::parse() {
    Found found;
    while (count_ >= 2) {
        const uint8_t* start = std::find(buffer_.data(), buffer_.data() + count_, ascframe::kStart);
        if (start != buffer_.data()) {
            // With no start byte in the buffer, find() gives the end and everything is dropped.
            drop(static_cast<size_t>(start - buffer_.data()));
            continue;
        }
        if (buffer_[1] == ascframe::kKindSyn) {
            PREFIX_LOG("SYN received");
            ++found.syns;
            drop(2);
            continue;
        }
        if (buffer_[1] != ascframe::kKindCommand) {
            PREFIX_LOG("Fake AC, len=%d", count_);
            // Only the start byte goes, since a real frame may begin within the bytes after it.
            drop(1);
            continue;
        }
        if (count_ < ascframe::kHeaderSize) {
            break;
        }
        // Status 0 on the wire is reported as 100; other values pass as they are.
        int status = buffer_[3] == 0 ? 100 : buffer_[3];
        size_t length = static_cast<size_t>(buffer_[4]) << 8 | buffer_[5];
        // The length limit also keeps parsing from stalling: a longer frame could never fit the
        // buffer, so the wait for its end would not finish.
        if (buffer_[2] != 0 || buffer_[3] > 128 || length > ascframe::kMaxResponseData) {
            PREFIX_LOG("Fake AC, len=%d", count_);
            drop(1);
            continue;
        }
        size_t frameLength = length + ascframe::kOverhead;
        if (count_ < frameLength) {
            break;
        }
        uint16_t crc = PREFIX_crc16ccit(buffer_.data(), length + ascframe::kHeaderSize, 0);
        uint16_t sent = static_cast<uint16_t>(buffer_[length + 6] << 8 | buffer_[length + 7]);
        // Empties the buffer whether or not the checksum matches, including bytes after the frame.
        // The copy below still works, as only the count changes.
        count_ = 0;
        if (crc != sent) {
            PREFIX_LOG("Wrong checksum");
            break;
        }
        std::memcpy(response_.data(), buffer_.data() + ascframe::kHeaderSize, length);
        responseLength_ = length;
        responseStatus_ = status;
        responseReady_ = true;
        found.response = true;
        break;
    }
    return found;
}

} // namespace payment
