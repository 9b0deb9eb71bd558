// The barcode-reader half of the connection manager's watch: five times a second it asks the
// printer whether its reader is attached and has data, and fetches the data.
#include "printer-extension/manager/BarcodeReaderReplies.h"
#include "printer-extension/manager/PortavoExtManager.h"
#include "printer-extension/manager/StatusWord.h"

#include <optional>

using namespace printerwatch;
using Delegate = PortavoExtManagerDelegate;
using platform::Bytes;

namespace {

constexpr platform::Duration readerPause = platform::milliseconds(200);
constexpr platform::Duration unusablePortPause = platform::seconds(1);
constexpr platform::Duration replyDelay = platform::milliseconds(100);

} // namespace

void PortavoExtManager::sendReaderRequest(printerport::SMPort& port, uint8_t request) {
    try {
        Bytes waiting(readerReceiveBufferSize);
        port.readPort(waiting, 0, uint32_t(readerReceiveBufferSize));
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
    sendReaderRequest(*current, readerStatusRequest);
    std::optional<uint8_t> status;
    try {
        status = readReaderStatus(*current, *clock_);
    } catch (...) {
    }
    if (!status) {
        markReaderUnreachable();
        return readerPause;
    }
    reportBarcodeReader(*status);
    if (*status & 0x01) {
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
    sendReaderRequest(port, readerDataRequest);
    try {
        if (auto data = readReaderData(port, *clock_)) {
            deliverBarcodeData(*data);
        }
    } catch (...) {
        // Data that cannot be fetched in this pass is dropped; the reader keeps it or not.
    }
}
