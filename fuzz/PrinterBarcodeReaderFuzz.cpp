// What the barcode reader behind a printer answers through the printer's port: any bytes,
// arriving in pieces whose sizes come from the bytes while each read moves the watch's clock,
// read as the status reply or the data reply. The first byte picks the reply. A status byte is
// only one that followed the status header on the line, and data only a data reply's header,
// its length and that many bytes as they came, never more than the receive buffer.

#include "fuzz/FuzzInput.h"
#include "printer-extension/manager/BarcodeReaderReplies.h"

#include <algorithm>

using platform::Bytes;

namespace {

// Time that moves only as the port is read: a read that finds nothing waits longer.
class ReadClock final : public platform::Clock {
public:
    platform::TimePoint now() const override { return now_; }
    void pass(platform::Duration duration) { now_ += duration; }

private:
    platform::TimePoint now_;
};

class InputPort final : public printerport::SMPort {
public:
    InputPort(const uint8_t* data, size_t size, ReadClock& clock)
        : data_(data), size_(size), clock_(clock) {}

    uint32_t readPort(Bytes& buffer, uint32_t offset, uint32_t size) override {
        fuzz::require(size_t(offset) + size <= buffer.size());
        if (at_ >= size_) {
            clock_.pass(platform::milliseconds(50));
            return 0;
        }
        size_t piece = std::min<size_t>({size_ - at_ - 1, size_t(1 + data_[at_] % 64), size});
        ++at_;
        std::copy(data_ + at_, data_ + at_ + piece, buffer.begin() + offset);
        delivered.insert(delivered.end(), data_ + at_, data_ + at_ + piece);
        at_ += piece;
        clock_.pass(platform::milliseconds(1));
        return uint32_t(piece);
    }

    Bytes delivered;

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    ReadClock& clock_;
};

bool cameOnTheLine(const Bytes& line, const Bytes& part) {
    return std::search(line.begin(), line.end(), part.begin(), part.end()) != line.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size == 0) {
        return 0;
    }
    ReadClock clock;
    InputPort port(data + 1, size - 1, clock);
    if (data[0] & 1) {
        auto reply = printerwatch::readReaderData(port, clock);
        if (reply) {
            fuzz::require(reply->size() <= printerwatch::readerReceiveBufferSize);
            Bytes frame{0x1B,
                        0x1D,
                        0x42,
                        printerwatch::readerDataRequest,
                        uint8_t(reply->size() & 0xFF),
                        uint8_t(reply->size() >> 8)};
            frame.insert(frame.end(), reply->begin(), reply->end());
            fuzz::require(cameOnTheLine(port.delivered, frame));
        }
    } else if (auto status = printerwatch::readReaderStatus(port, clock)) {
        fuzz::require(cameOnTheLine(
            port.delivered, {0x1B, 0x1D, 0x42, printerwatch::readerStatusRequest, *status}));
    }
    return 0;
}
