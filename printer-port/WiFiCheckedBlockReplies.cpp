/*
 * Sends checked-block commands and picks the awaited replies out of received bytes that may also
 * hold status blocks. The scanners step over a status block as a whole, so its contents are not
 * taken for a reply. Each wait loop restarts the caller's `wait`, then polls until its reply
 * arrives, the limit passes or a failure is raised. The counter loops also refresh the caller's
 * status record on each unsuccessful round.
 */
#include "printer-port/WiFiCheckedBlockReplies.h"

#include "printer-port/PrinterCommands.h"
#include "printer-port/StatusDecoding.h"
#include "printer-port/WiFiPort.h"

#include <algorithm>
#include <cstring>

namespace printerport {

namespace {

constexpr size_t replyChunk = 512;

// Length of a onyx status block whose first byte is `b`, as the Wi-Fi printers count it.
size_t statusBlockLength(uint8_t b) {
    // Bits 1 to 3 count 0 to 7 and bit 5 adds 8: 0x23 gives 8 + 1 = 9.
    return size_t(((b >> 2) & 8) | ((b >> 1) & 7));
}

// Finds 1B 23 2C 31 d 0A 00 behind any status blocks; false when it is not there.
bool findButtonSecurityReply(const platform::Bytes& b, uint8_t& d) {
    size_t i = 0;
    while (i + 7 <= b.size()) {
        if (isStatusBlockHeader(b.data() + i, b.size() - i)) {
            // Advancing by at least 1 keeps the loop from standing still on a length of 0.
            i += std::max<size_t>(1, statusBlockLength(b[i]));
            continue;
        }
        if (std::memcmp(b.data() + i, "\x1B\x23\x2C\x31", 4) == 0 && b[i + 5] == 0x0A &&
            b[i + 6] == 0x00) {
            d = b[i + 4];
            return true;
        }
        ++i;
    }
    return false;
}

// The buffer must have its full size before the read, since readPort writes only within it, and is
// then cut to the count received.
void receiveInto(SMPort& port, platform::Bytes& buffer) {
    buffer.assign(replyChunk, 0);
    buffer.resize(port.readPort(buffer, 0, uint32_t(buffer.size())));
}

} // namespace

// The reply is 1B 1D 03 00 00 00 n 00, and the first one found decides, even if another follows.
bool WiFiPort::isPrintEndCounter(const uint8_t* bytes, size_t length, uint8_t counter) {
    size_t i = 0;
    // The length is tested first because `length - 8` is unsigned and would wrap for shorter
    // input.
    while (length >= 8 && i <= length - 8) {
        if (isStatusBlockHeader(bytes + i, length - i)) {
            i += std::max<size_t>(1, statusBlockLength(bytes[i]));
            continue;
        }
        if (std::memcmp(bytes + i, "\x1B\x1D\x03\x00\x00\x00", 6) == 0 && bytes[i + 7] == 0) {
            return bytes[i + 6] == counter;
        }
        ++i;
    }
    return false;
}

// WiFiPort::writePort sends at most 1024 bytes a call, so a longer command would raise here even
// on a good connection.
void sendAllOrRaise(SMPort& port, const platform::Bytes& bytes, const char* reason) {
    uint32_t sent = 0;
    orRaise(reason, [&] { sent = port.writePort(bytes, 0, uint32_t(bytes.size())); });
    if (sent < bytes.size()) {
        throw PortException(reason);
    }
}

void requireOnline(SMPort& port, StatusRecord status, const char* failed, const char* offline) {
    OnyxPrinterStatus_2 current;
    orRaise(failed, [&] { port.getParsedStatus(&current); });
    // The record is filled before the offline check, so the caller can see the cause when the
    // exception arrives.
    ConvertPrinterStatus(current, status);
    if (current.offline == 1) {
        throw PortException(offline);
    }
}

uint8_t awaitButtonSecurityCode(SMPort& port, ReplyWait& wait, int64_t limitSeconds) {
    wait.restart();
    platform::Bytes chunk;
    uint8_t d = 0;
    for (;;) {
        try {
            receiveInto(port, chunk);
        } catch (const PortException&) {
            // A failed read leaves the buffer at 512 zero bytes, so it is emptied. The failure
            // counts as no reply and the loop goes on until the limit.
            chunk.clear();
        }
        if (chunk.size() >= 7 && findButtonSecurityReply(chunk, d)) {
            return d;
        }
        if (wait.exceeded(limitSeconds)) {
            throw PortException("Failed to get timeout value by timeout in beginCheckedBlock.");
        }
        wait.pause(100);
    }
}

// Unlike the wait for the button-security code, a failed read ends this one.
void awaitPrintEndCounterZero(SMPort& port, StatusRecord status, ReplyWait& wait,
                              int64_t limitSeconds) {
    wait.restart();
    platform::Bytes chunk;
    for (;;) {
        orRaise("Failed to get printer status in beginCheckedBlock.",
                [&] { receiveInto(port, chunk); });
        if (chunk.size() >= 8 && WiFiPort::isPrintEndCounter(chunk.data(), chunk.size(), 0)) {
            // The block starts only once the counter is known to be 0, so that a later 1 can be
            // told from an earlier count.
            sendAllOrRaise(port, commands::beginLast,
                           "Failed to send the start commands in beginCheckedBlock.");
            return;
        }
        // Shorter input cannot hold a counter reply, so the request already sent is left to be
        // answered.
        if (chunk.size() >= 8) {
            sendAllOrRaise(port, commands::printEndCounterRequest,
                           "Failed to send command in beginCheckedBlock.");
        }
        requireOnline(port, status, "Failed because printer is offline in beginCheckedBlock.",
                      "Printer is offline in beginCheckedBlock.");
        if (wait.exceeded(limitSeconds)) {
            throw PortException("Failed because of timeout in beginCheckedBlock.");
        }
        wait.pause(200);
    }
}

void awaitPrintEndCounterOne(SMPort& port, StatusRecord status, ReplyWait& wait,
                             int64_t limitSeconds, const DirectReceive& receive) {
    wait.restart();
    uint8_t chunk[replyChunk];
    for (;;) {
        requireOnline(port, status, "Failed to get printer status in endCheckedBlock.",
                      "Printer is offline in endCheckedBlock.");
        port.writePort(commands::printEndCounterRequest, 0,
                       uint32_t(commands::printEndCounterRequest.size()));
        ssize_t n = receive(chunk, sizeof chunk);
        // The signed comparison comes first: a failed receive of -1 would turn into a huge length
        // in the cast.
        if (n >= 8 && WiFiPort::isPrintEndCounter(chunk, size_t(n), 1)) {
            return;
        }
        if (wait.exceeded(limitSeconds)) {
            throw PortException(
                "Failed to get a response from printer by timeout in endCheckedBlock.");
        }
        wait.pause(200);
    }
}

} // namespace printerport
