// The barcode-reader half of the connection manager's watch: five times a second it asks the
// printer whether its reader is attached and has data, and fetches the data.
#include "printer-extension/manager/PortavoExtManager.h"
#include "printer-extension/manager/StatusWord.h"

#include <algorithm>
#include <optional>

using namespace printerwatch;
using Delegate = PortavoExtManagerDelegate;
using platform::Bytes;

namespace {

constexpr platform::Duration readerPause = platform::milliseconds(200);
constexpr platform::Duration unusablePortPause = platform::seconds(1);
constexpr platform::Duration replyDelay = platform::milliseconds(100);
constexpr platform::Duration replyWindow = platform::milliseconds(600);
constexpr size_t receiveBufferSize = 1024;
constexpr uint8_t statusRequest = 0x31;
constexpr uint8_t dataRequest = 0x32;

// The bytes received so far for one reply, and the time the reply may take.
struct Reply {
    Bytes buffer = Bytes(receiveBufferSize);
    size_t held = 0;
    platform::TimePoint deadline;
};

std::optional<size_t> findHeader(const Reply& reply, uint8_t request, size_t frameLength) {
    const uint8_t header[] = {0x1B, 0x1D, 0x42, request};
    for (size_t at = 0; at + frameLength <= reply.held; ++at) {
        if (std::equal(header, header + 4, reply.buffer.begin() + long(at))) {
            return at;
        }
    }
    return std::nullopt;
}

// Reads until the request's header and the `frameLength - 4` bytes after it are held. While
// no header is held, only the last bytes that could still start one are kept, so a header
// split over two reads is found. Throws what the port throws.
std::optional<size_t> readFrame(printerport::SMPort& port, platform::Clock& clock, Reply& reply,
                                uint8_t request, size_t frameLength) {
    for (;;) {
        if (auto at = findHeader(reply, request, frameLength)) {
            return at;
        }
        if (reply.held >= frameLength) {
            std::copy(reply.buffer.begin() + long(reply.held - (frameLength - 1)),
                      reply.buffer.begin() + long(reply.held), reply.buffer.begin());
            reply.held = frameLength - 1;
        }
        if (clock.now() >= reply.deadline) {
            return std::nullopt;
        }
        reply.held += port.readPort(reply.buffer, uint32_t(reply.held),
                                    uint32_t(receiveBufferSize - reply.held));
    }
}

} // namespace

void PortavoExtManager::sendReaderRequest(printerport::SMPort& port, uint8_t request) {
    try {
        Bytes waiting(receiveBufferSize);
        port.readPort(waiting, 0, uint32_t(receiveBufferSize));
        const Bytes bytes{0x1B, 0x1D, 0x42, request};
        port.writePort(bytes, 0, uint32_t(bytes.size()));
    } catch (...) {
        // The reply wait below finds out whether the reader answers at all.
    }
    platform::sleepOn(clock_, replyDelay);
}

platform::Duration PortavoExtManager::watchBarcodeReaderPass() {
    auto current = port();
    if (!current || !current->connected()) {
        markReaderUnreachable();
        return unusablePortPause;
    }
    sendReaderRequest(*current, statusRequest);
    Reply reply;
    reply.deadline = clock_->now() + replyWindow;
    std::optional<size_t> at;
    try {
        at = readFrame(*current, *clock_, reply, statusRequest, 5);
    } catch (...) {
    }
    if (!at) {
        markReaderUnreachable();
        return readerPause;
    }
    uint8_t status = reply.buffer[*at + 4];
    reportBarcodeReader(status);
    if (status & 0x01) {
        fetchBarcodeData(*current);
    }
    return readerPause;
}

void PortavoExtManager::markReaderUnreachable() {
    if (barcodeReaderStatus_.exchange(unreachable) != unreachable) {
        deliver(&Delegate::didBarcodeReaderImpossible, &Delegate::didBarcodeReaderImpossible);
    }
}

void PortavoExtManager::reportBarcodeReader(uint8_t statusByte) {
    int64_t value = (statusByte & 0x02) ? ReaderAttached : ReaderDetached;
    if (barcodeReaderStatus_.exchange(value) == value) {
        return;
    }
    value == ReaderAttached
        ? deliver(&Delegate::didBarcodeReaderConnect, &Delegate::didBarcodeReaderConnect)
        : deliver(&Delegate::didBarcodeReaderDisconnect, &Delegate::didBarcodeReaderDisconnect);
}

void PortavoExtManager::fetchBarcodeData(printerport::SMPort& port) {
    sendReaderRequest(port, dataRequest);
    Reply reply;
    reply.deadline = clock_->now() + replyWindow;
    try {
        auto at = readFrame(port, *clock_, reply, dataRequest, 6);
        if (!at) {
            return;
        }
        size_t length = reply.buffer[*at + 4] + 256u * reply.buffer[*at + 5];
        if (length > receiveBufferSize) {
            return;
        }
        std::copy(reply.buffer.begin() + long(*at + 6), reply.buffer.begin() + long(reply.held),
                  reply.buffer.begin());
        reply.held -= *at + 6;
        while (reply.held < length) {
            if (clock_->now() >= reply.deadline) {
                return;
            }
            reply.held += port.readPort(reply.buffer, uint32_t(reply.held),
                                        uint32_t(receiveBufferSize - reply.held));
        }
        deliverBarcodeData(Bytes(reply.buffer.begin(), reply.buffer.begin() + long(length)));
    } catch (...) {
        // Data that cannot be fetched in this pass is dropped; the reader keeps it or not.
    }
}
