// What a Wi-Fi printer answers while its checked block waits: the button-security reply, then
// the print-end counter at the block's start and at its end. Any bytes, arriving through the
// port's reads in pieces whose sizes come from the bytes; a read past the last piece times out.
// The first byte picks the status request from which the printer is offline (its low seven
// bits, 0 for never) and whether that request fails instead (its top bit). Time passes only as
// the loops wait, so each loop ends with its reply or its time-out. A code or counter is only
// taken from a reply that came on the line, the block starts only after the counter of 0, and
// every failure carries one of its loop's reasons.

#include "fuzz/FuzzInput.h"
#include "printer-port/PrinterCommands.h"
#include "printer-port/StatusDecoding.h"
#include "printer-port/WiFiCheckedBlockReplies.h"

#include <algorithm>
#include <set>
#include <string>

using platform::Bytes;
using printerport::PortException;

namespace {

constexpr uint32_t ioTimeoutMillis = 10000;

// Time that passes only while a loop pauses or a read waits in vain.
class PassingWait final : public printerport::ReplyWait {
public:
    void restart() override { startMillis_ = nowMillis; }
    bool exceeded(int64_t limitSeconds) const override {
        return (nowMillis - startMillis_) / 1000 > limitSeconds;
    }
    void pause(int millis) override { nowMillis += millis; }

    int64_t nowMillis = 0;

private:
    int64_t startMillis_ = 0;
};

class InputPort final : public printerport::SMPort {
public:
    InputPort(const uint8_t* data, size_t size, PassingWait& wait)
        : data_(data), size_(size), wait_(wait), offlineFrom_(data[0] & 0x7F),
          statusFails_(data[0] & 0x80) {
        m_ioTimeoutMillis = int32_t(ioTimeoutMillis);
    }

    uint32_t readPort(Bytes& buffer, uint32_t offset, uint32_t size) override {
        fuzz::require(size_t(offset) + size <= buffer.size());
        ssize_t n = receive(buffer.data() + offset, size);
        if (n < 0) {
            throw PortException("Failed to receive data in readPort.");
        }
        return uint32_t(n);
    }

    // The next piece: its first byte gives its size, up to 64 bytes after it. A piece cut off
    // by the input's end may be empty, as a read of a connection the printer closed.
    ssize_t receive(uint8_t* bytes, size_t length) {
        if (at_ >= size_) {
            wait_.nowMillis += ioTimeoutMillis;
            return -1;
        }
        size_t piece = std::min({size_t(1 + data_[at_] % 64), size_ - at_ - 1, length});
        ++at_;
        std::copy(data_ + at_, data_ + at_ + piece, bytes);
        delivered.insert(delivered.end(), data_ + at_, data_ + at_ + piece);
        at_ += piece;
        return ssize_t(piece);
    }

    uint32_t writePort(const Bytes& buffer, uint32_t offset, uint32_t size) override {
        fuzz::require(size_t(offset) + size <= buffer.size());
        lastWritten.assign(buffer.begin() + offset, buffer.begin() + offset + size);
        return size;
    }

    void getParsedStatus(printerport::StatusRecord status) override {
        ++statusRequests_;
        bool offline = offlineFrom_ != 0 && statusRequests_ >= offlineFrom_;
        if (offline && statusFails_) {
            throw PortException(
                "Couldn't get status via UDP in getParsedStatus because of timeout.");
        }
        printerport::OnyxPrinterStatus_2 current;
        current.offline = offline ? 1 : 0;
        printerport::ConvertPrinterStatus(current, status);
    }

    Bytes delivered;
    Bytes lastWritten;

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 1;
    PassingWait& wait_;
    unsigned offlineFrom_;
    bool statusFails_;
    unsigned statusRequests_ = 0;
};

bool cameOnTheLine(const Bytes& line, const Bytes& reply) {
    return std::search(line.begin(), line.end(), reply.begin(), reply.end()) != line.end();
}

Bytes printEndCounter(uint8_t counter) {
    return {0x1B, 0x1D, 0x03, 0x00, 0x00, 0x00, counter, 0x00};
}

// Runs `loop`; true when it found its reply, false when it failed with one of `reasons`.
template <typename Loop> bool ran(Loop loop, const std::set<std::string>& reasons) {
    try {
        loop();
        return true;
    } catch (const PortException& e) {
        fuzz::require(reasons.count(e.reason()) == 1);
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size == 0) {
        return 0;
    }
    PassingWait wait;
    InputPort port(data, size, wait);
    const int64_t limitSeconds = ioTimeoutMillis / 1000;
    uint8_t code = 0;
    if (!ran([&] { code = printerport::awaitButtonSecurityCode(port, wait, limitSeconds); },
             {"Failed to get timeout value by timeout in beginCheckedBlock."})) {
        return 0;
    }
    fuzz::require(cameOnTheLine(port.delivered, {0x1B, 0x23, 0x2C, 0x31, code, 0x0A, 0x00}));

    printerport::OnyxPrinterStatus_2 status;
    if (!ran([&] { printerport::awaitPrintEndCounterZero(port, &status, wait, limitSeconds); },
             {"Failed to get printer status in beginCheckedBlock.",
              "Failed because printer is offline in beginCheckedBlock.",
              "Printer is offline in beginCheckedBlock.",
              "Failed because of timeout in beginCheckedBlock."})) {
        return 0;
    }
    fuzz::require(cameOnTheLine(port.delivered, printEndCounter(0)));
    fuzz::require(port.lastWritten == printerport::commands::beginLast);

    port.delivered.clear();
    auto receive = [&port](uint8_t* bytes, size_t length) {
        return port.receive(bytes, length);
    };
    if (ran(
            [&] {
                printerport::awaitPrintEndCounterOne(port, &status, wait, limitSeconds, receive);
            },
            {"Failed to get printer status in endCheckedBlock.",
             "Printer is offline in endCheckedBlock.",
             "Failed to get a response from printer by timeout in endCheckedBlock."})) {
        fuzz::require(cameOnTheLine(port.delivered, printEndCounter(1)));
    }
    return 0;
}
