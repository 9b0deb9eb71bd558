/*
 * Talks to a portable printer over a TCP socket that is reopened on demand. open connects,
 * retrying until the time-out, and returns a transport only after the firmware check passes. Both
 * read and write close the socket when the transfer fails, so later calls may run on a new
 * connection. A checked block is framed by beginCheckedBlock and endCheckedBlock, which send their
 * sequences through writeWithRetry and wait for the printer's acknowledgement byte.
 */
#include "printer-port/PortableTcpTransport.h"

#include "platform/foundation/Log.h"
#include "printer-port/PrinterCommands.h"
#include "printer-port/Stopwatch.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace printerport {

namespace {

const commands::Sequence statusRequest{0x10, 0x04, 0x04}; // DLE EOT 4
const commands::Sequence firmwareRequest{0x1B, 0x1D};     // ESC GS
const commands::Sequence beginSequence{0x1B, 0x1C, 0x15, 0x05, 0x00, 0x00,
                                       0x1B, 0x1C, 0x15, 0x06, 0x00, 0x00};
const commands::Sequence startSequence{0x1B, 0x1C, 0x15, 0x05, 0x00, 0x00};
const commands::Sequence endSequence{0x1B, 0x1C, 0x15, 0x06, 0x00, 0x00};

} // namespace

// Clears the whole status first, so nothing from an earlier reply survives. The bits add up: byte
// 05h sets offline, receiptPaperEmpty and receiptBlackMarkDetection, while 00h leaves just the raw
// byte and its length.
void decodePortableTcpStatus(OnyxPrinterStatus_2& status, uint8_t byte) {
    status = OnyxPrinterStatus_2();
    status.rawLength = 1;
    status.raw[0] = byte;
    if (byte & 1) {
        status.offline = status.receiptPaperEmpty = 1;
    }
    if (byte & 2) {
        status.coverOpen = status.offline = 1;
    }
    if (byte & 4) {
        status.offline = status.receiptBlackMarkDetection = 1;
    }
}

std::unique_ptr<PortableTcpTransport> PortableTcpTransport::open(const std::string& portName,
                                                                 const std::string& settings,
                                                                 uint32_t timeoutMillis) {
    // Skips the four characters of a prefix such as "TCP:". The min keeps substr from throwing
    // when the name is shorter than that.
    auto address = parseIPv4(portName.substr(std::min<size_t>(4, portName.size())));
    if (!address) {
        return nullptr;
    }
    std::unique_ptr<PortableTcpTransport> t(new PortableTcpTransport());
    // The search is case-sensitive and covers the whole text: a small n anywhere sets nagle_, a
    // small a anywhere clears keepAlive_.
    t->nagle_ = settings.find('n') != std::string::npos;
    t->keepAlive_ = settings.find('a') == std::string::npos;
    t->address_ = endpoint(*address, commands::dataPort);
    t->timeout_ = t->endTimeout_ = timeoutMillis;
    Stopwatch watch;
    while (!t->getSocket()) {
        // The time is checked after a failed attempt, so even a time-out of 0 gets one try at
        // connecting.
        if (watch.elapsedMillis() >= int64_t(timeoutMillis)) {
            return nullptr;
        }
        platform::log("- Retry");
        pauseMillis(200);
    }
    if (!t->checkFirmware()) {
        return nullptr;
    }
    return t;
}

PortableTcpTransport::~PortableTcpTransport() {
    closeSocket();
}

void PortableTcpTransport::closeSocket() {
    gracefulClose(socket_, 0);
}

bool PortableTcpTransport::getSocket() {
    socket_ = connectTcp(address_, timeout_);
    if (!socket_.valid()) {
        return false;
    }
    // A connection whose options cannot be set is dropped, so a valid socket_ left by getSocket
    // has them applied.
    bool ok = setPrinterConnectionOptions(socket_.fd(), nagle_, keepAlive_, timeout_);
    if (!ok) {
        socket_.reset();
    }
    return ok;
}

bool PortableTcpTransport::checkFirmware() {
    Stopwatch watch;
    uint8_t reply[100];
    uint32_t count = 0;
    for (;;) {
        // The limit is tested between rounds only; a round already waiting in read can run past it
        // by up to another timeout_.
        if (watch.elapsedMillis() > int64_t(timeout_)) {
            return false;
        }
        uint32_t sent = 0;
        if (write(statusRequest.data(), 3, sent) && sent == 3 && read(reply, 100, count) &&
            count >= 1) {
            break;
        }
    }
    uint32_t sent = 0;
    if (!write(firmwareRequest.data(), 2, sent) || sent != 2) {
        return false;
    }
    std::memset(reply, 0, sizeof reply);
    // The count is tested before memcmp, so only bytes that were really received are compared.
    if (!read(reply, 100, count) || count < 5 || std::memcmp(reply, "SM-T3", 5) != 0) {
        return false;
    }
    // Drops the last two bytes of the reply: 12 received bytes give a text of 10. The check for at
    // least 5 keeps the end behind the start.
    firmware_ = std::string(reply, reply + count - 2);
    return true;
}

bool PortableTcpTransport::write(const uint8_t* buffer, uint32_t size, uint32_t& count) {
    count = 0;
    if (!reconnectIfPeerHungUp(
            socket_, [this] { closeSocket(); }, [this] { return getSocket(); })) {
        return false;
    }
    ssize_t n = sendSome(socket_.fd(), buffer, size);
    if (n < 0) {
        closeSocket();
        return false;
    }
    // A partial send is still a success; the caller must compare count with size, as
    // writeWithRetry does to send the rest.
    count = uint32_t(n);
    return true;
}

bool PortableTcpTransport::read(uint8_t* buffer, uint32_t size, uint32_t& count) {
    count = 0;
    if (!socket_.valid() && !getSocket()) {
        return false;
    }
    // A time-out also closes the socket, so a late reply cannot be taken for the answer to a later
    // request. The next read connects again.
    if (!waitReadable(socket_.fd(), int(timeout_))) {
        closeSocket();
        return false;
    }
    ssize_t n = receiveSome(socket_.fd(), buffer, size);
    if (n <= 0) {
        closeSocket();
        return false;
    }
    count = uint32_t(n);
    return true;
}

bool PortableTcpTransport::writeWithRetry(const uint8_t* bytes, uint32_t length) {
    Stopwatch watch;
    uint32_t written = 0;
    uint32_t count = 0;
    if (!write(bytes, length, count)) {
        return false;
    }
    written = count;
    while (written < length) {
        // The limit is in whole seconds, so a timeout_ of 2500 counts as 2. It is tested only when
        // bytes remain after a send.
        if (watch.exceeded(timeout_ / 1000)) {
            return false;
        }
        pauseMillis(200);
        if (!write(bytes + written, length - written, count)) {
            return false;
        }
        written += count;
    }
    return true;
}

bool PortableTcpTransport::readOneByte(uint8_t& byte, bool& got) {
    uint32_t count = 0;
    bool ok = read(&byte, 1, count);
    got = ok && count == 1;
    return ok;
}

bool PortableTcpTransport::getParsedStatus(OnyxPrinterStatus_2& status) {
    if (!socket_.valid() && !getSocket()) {
        return false;
    }
    // Up to ten requests with 200 ms between them, so the pauses alone add at most 1.8 seconds.
    // status is written only when a byte arrives.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0) {
            pauseMillis(200);
        }
        uint32_t sent = 0;
        uint8_t byte = 0;
        bool got = false;
        if (write(statusRequest.data(), 3, sent) && sent == 3 && readOneByte(byte, got) && got) {
            decodePortableTcpStatus(status, byte);
            return true;
        }
    }
    return false;
}

bool PortableTcpTransport::beginCheckedBlock(OnyxPrinterStatus_2& status) {
    // One watch serves the status loop and the acknowledgement loop, so both share the same ten
    // seconds.
    Stopwatch watch;
    while (!getParsedStatus(status)) {
        if (watch.exceeded(10)) {
            return false;
        }
        pauseMillis(200);
    }
    // These twelve bytes are startSequence followed by endSequence, an empty block. Its
    // acknowledgement must arrive before the real block is started below.
    if (!writeWithRetry(beginSequence.data(), uint32_t(beginSequence.size()))) {
        return false;
    }
    for (;;) {
        uint8_t byte = 0;
        bool got = false;
        if (!readOneByte(byte, got)) {
            return false;
        }
        // Other bytes are read and dropped until 26h or 27h comes, for instance a status byte
        // still on its way.
        if (got && isCheckedBlockAcknowledgement(byte)) {
            break;
        }
        if (watch.exceeded(10)) {
            return false;
        }
        if (!got) {
            pauseMillis(200);
        }
    }
    return writeWithRetry(startSequence.data(), uint32_t(startSequence.size()));
}

bool PortableTcpTransport::endCheckedBlock(OnyxPrinterStatus_2& status) {
    Stopwatch watch;
    int64_t limit = endTimeout_ / 1000;
    if (!writeWithRetry(endSequence.data(), uint32_t(endSequence.size()))) {
        return false;
    }
    for (;;) {
        uint8_t byte = 0;
        bool got = false;
        // A failed read does not end the wait here, unlike in beginCheckedBlock; the next read
        // reconnects and the loop goes on until the limit.
        bool ok = readOneByte(byte, got);
        // The acknowledgement alone decides success. If the status request then fails, status
        // stays as the caller passed it.
        if (ok && got && isCheckedBlockAcknowledgement(byte)) {
            (void)getParsedStatus(status);
            return true;
        }
        if (watch.exceeded(limit)) {
            return false;
        }
        if (!ok) {
            pauseMillis(400);
        } else if (!got) {
            pauseMillis(200);
        }
    }
}

} // namespace printerport
