#include "printer-port/PrinterCommands.h"
#include "printer-port/StatusDecoding.h"
#include "printer-port/Stopwatch.h"
#include "printer-port/WiFiPort.h"

#include <algorithm>
#include <cstring>

namespace printerport {

namespace {

platform::Bytes withLeadingNuls(const platform::Bytes& command) {
    platform::Bytes bytes(16 + command.size(), 0x00);
    std::copy(command.begin(), command.end(), bytes.begin() + 16);
    return bytes;
}

// Length of a onyx status block whose first byte is `b`, as the Wi-Fi printers count it.
size_t statusBlockLength(uint8_t b) {
    return size_t(((b >> 2) & 8) | ((b >> 1) & 7));
}

// Finds 1B 23 2C 31 d 0A 00 behind any status blocks; false when it is not there.
bool findButtonSecurityReply(const platform::Bytes& b, uint8_t& d) {
    size_t i = 0;
    while (i + 7 <= b.size()) {
        if (isStatusBlockHeader(b.data() + i, b.size() - i)) {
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

template <typename Op> void orRaise(const char* reason, Op op) {
    try {
        op();
    } catch (const PortException&) {
        throw PortException(reason);
    }
}

} // namespace

bool WiFiPort::isPrintEndCounter(const uint8_t* bytes, size_t length, uint8_t counter) {
    size_t i = 0;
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

void WiFiPort::sendAllOrRaise(const platform::Bytes& bytes, const char* reason) {
    uint32_t sent = 0;
    orRaise(reason, [&] { sent = writePort(bytes, 0, uint32_t(bytes.size())); });
    if (sent < bytes.size()) {
        throw PortException(reason);
    }
}

size_t WiFiPort::receiveInto(platform::Bytes& buffer) {
    buffer.assign(replyChunk, 0);
    uint32_t n = readPort(buffer, 0, uint32_t(buffer.size()));
    buffer.resize(n);
    return n;
}

uint8_t WiFiPort::buttonSecurityCode() {
    Stopwatch watch;
    platform::Bytes chunk;
    uint8_t d = 0;
    for (;;) {
        try {
            receiveInto(chunk);
        } catch (const PortException&) {
            chunk.clear();
        }
        if (chunk.size() >= 7 && findButtonSecurityReply(chunk, d)) {
            return d;
        }
        if (watch.exceeded(m_ioTimeoutMillis / 1000)) {
            throw PortException("Failed to get timeout value by timeout in beginCheckedBlock.");
        }
        pauseMillis(100);
    }
}

void WiFiPort::beginCheckedBlock(StatusRecord status) {
    OnyxPrinterStatus_2 current;
    orRaise("Couldn't get printer status in beginCheckedBlock.",
            [&] { getParsedStatus(&current); });
    ConvertPrinterStatus(current, status);
    if (current.offline == 1) {
        throw PortException("Printer is offline in beginCheckedBlock.");
    }
    sendAllOrRaise(withLeadingNuls(commands::dipSwitchQuery(1)),
                   "Failed to send command to get timeout value in beginCheckedBlock.");
    static constexpr uint32_t extraMillis[] = {20000, 10000, 5000};
    uint8_t code = uint8_t(buttonSecurityCode() >> 6);
    if (code < 3) {
        m_endCheckedBlockTimeoutMillis = uint32_t(m_ioTimeoutMillis) + extraMillis[code];
    }
    for (const auto* command : {&commands::checkedBlockOnyxFirst, &commands::checkedBlockBoth,
                                &commands::beginEscPos, &commands::printEndCounterRequest}) {
        sendAllOrRaise(*command, "Failed to send commands in beginCheckedBlock.");
    }
    waitForPrintEndCounterZero(status);
}

void WiFiPort::waitForPrintEndCounterZero(StatusRecord status) {
    Stopwatch watch;
    platform::Bytes chunk;
    for (;;) {
        orRaise("Failed to get printer status in beginCheckedBlock.", [&] { receiveInto(chunk); });
        if (chunk.size() >= 8 && isPrintEndCounter(chunk.data(), chunk.size(), 0)) {
            sendAllOrRaise(commands::beginLast,
                           "Failed to send the start commands in beginCheckedBlock.");
            return;
        }
        if (chunk.size() >= 8) {
            sendAllOrRaise(commands::printEndCounterRequest,
                           "Failed to send command in beginCheckedBlock.");
        }
        OnyxPrinterStatus_2 current;
        orRaise("Failed because printer is offline in beginCheckedBlock.",
                [&] { getParsedStatus(&current); });
        ConvertPrinterStatus(current, status);
        if (current.offline == 1) {
            throw PortException("Printer is offline in beginCheckedBlock.");
        }
        if (watch.exceeded(m_ioTimeoutMillis / 1000)) {
            throw PortException("Failed because of timeout in beginCheckedBlock.");
        }
        pauseMillis(200);
    }
}

void WiFiPort::endCheckedBlock(StatusRecord status) {
    for (const auto& command : {withLeadingNuls(commands::checkedBlockOnyxFirst),
                                commands::endEscPos, commands::checkedBlockBoth}) {
        sendAllOrRaise(command, "Failed to send commands in endCheckedBlock.");
    }
    Stopwatch watch;
    uint8_t chunk[replyChunk];
    for (;;) {
        OnyxPrinterStatus_2 current;
        orRaise("Failed to get printer status in endCheckedBlock.",
                [&] { getParsedStatus(&current); });
        ConvertPrinterStatus(current, status);
        if (current.offline == 1) {
            throw PortException("Printer is offline in endCheckedBlock.");
        }
        writePort(commands::printEndCounterRequest, 0,
                  uint32_t(commands::printEndCounterRequest.size()));
        ssize_t n = -1;
        if (m_primarySocket.valid() && waitReadable(m_primarySocket.fd(), m_ioTimeoutMillis)) {
            n = receiveSome(m_primarySocket.fd(), chunk, sizeof chunk);
        }
        if (n >= 8 && isPrintEndCounter(chunk, size_t(n), 1)) {
            return;
        }
        if (watch.exceeded(m_endCheckedBlockTimeoutMillis / 1000)) {
            throw PortException(
                "Failed to get a response from printer by timeout in endCheckedBlock.");
        }
        pauseMillis(200);
    }
}

} // namespace printerport
