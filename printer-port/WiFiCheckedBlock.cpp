/*
 * Brackets print data on a Wi-Fi printer so that the caller learns when it has been printed. The
 * opening call checks that the printer is online, derives the closing time-out from a printer
 * setting and waits for the print-end counter to read 0; the closing call waits for it to read 1.
 * The closing call therefore depends on the counter and time-out left by the opening one.
 */
#include "printer-port/PrinterCommands.h"
#include "printer-port/WiFiCheckedBlockReplies.h"
#include "printer-port/WiFiPort.h"

#include <algorithm>

namespace printerport {

namespace {

platform::Bytes withLeadingNuls(const platform::Bytes& command) {
    platform::Bytes bytes(16 + command.size(), 0x00);
    std::copy(command.begin(), command.end(), bytes.begin() + 16);
    return bytes;
}

} // namespace

void WiFiPort::beginCheckedBlock(StatusRecord status) {
    requireOnline(*this, status, "Couldn't get printer status in beginCheckedBlock.",
                  "Printer is offline in beginCheckedBlock.");
    sendAllOrRaise(*this, withLeadingNuls(commands::dipSwitchQuery(1)),
                   "Failed to send command to get timeout value in beginCheckedBlock.");
    static constexpr uint32_t extraMillis[] = {20000, 10000, 5000};
    ReplyWait wait;
    // The top two bits select the extra time: 0x40 gives code 1 and adds 10000 ms. Code 3 has no
    // entry in the table and leaves the time-out as it was.
    uint8_t code = uint8_t(awaitButtonSecurityCode(*this, wait, m_ioTimeoutMillis / 1000) >> 6);
    if (code < 3) {
        m_endCheckedBlockTimeoutMillis = uint32_t(m_ioTimeoutMillis) + extraMillis[code];
    }
    for (const auto* command : {&commands::checkedBlockOnyxFirst, &commands::checkedBlockBoth,
                                &commands::beginEscPos, &commands::printEndCounterRequest}) {
        sendAllOrRaise(*this, *command, "Failed to send commands in beginCheckedBlock.");
    }
    awaitPrintEndCounterZero(*this, status, wait, m_ioTimeoutMillis / 1000);
}

void WiFiPort::endCheckedBlock(StatusRecord status) {
    for (const auto& command : {withLeadingNuls(commands::checkedBlockOnyxFirst),
                                commands::endEscPos, commands::checkedBlockBoth}) {
        sendAllOrRaise(*this, command, "Failed to send commands in endCheckedBlock.");
    }
    ReplyWait wait;
    // Receiving directly returns -1 when nothing arrives, and the loop asks again; readPort would
    // close the connection and throw on the same silence.
    awaitPrintEndCounterOne(*this, status, wait, m_endCheckedBlockTimeoutMillis / 1000,
                            [this](uint8_t* bytes, size_t length) -> ssize_t {
                                if (!m_primarySocket.valid() ||
                                    !waitReadable(m_primarySocket.fd(), m_ioTimeoutMillis)) {
                                    return -1;
                                }
                                return receiveSome(m_primarySocket.fd(), bytes, int64_t(length));
                            });
}

} // namespace printerport
