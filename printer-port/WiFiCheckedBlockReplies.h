#pragma once

#include "printer-port/ReplyWait.h"
#include "printer-port/SMPort.h"

#include <cstdint>
#include <functional>
#include <sys/types.h>

// The receive loops of the Wi-Fi printers' checked block. They read the printer's replies
// through the port's own reads, send through its writes and ask its status, so that any port
// carrying a printer's replies runs them; `wait` measures their time limits and passes their
// pauses. Failures raise PortException with the reason the caller reports.
namespace printerport {

// Runs `op`; a PortException from it is raised again with `reason`.
template <typename Op> void orRaise(const char* reason, Op op) {
    try {
        op();
    } catch (const PortException&) {
        throw PortException(reason);
    }
}

// Sends all of `bytes` in one write; a short send or a failed write raises `reason`.
void sendAllOrRaise(SMPort& port, const platform::Bytes& bytes, const char* reason);

// The port's status into `status`; a failed request raises `failed`, an offline printer
// `offline`.
void requireOnline(SMPort& port, StatusRecord status, const char* failed, const char* offline);

// The button-security byte d of the reply 1B 23 2C 31 d 0A 00, found behind status blocks.
uint8_t awaitButtonSecurityCode(SMPort& port, ReplyWait& wait, int64_t limitSeconds);

// Waits for the print-end counter 0, asking for it again after every reply without it and
// checking the printer stays online; then sends the block's start.
void awaitPrintEndCounterZero(SMPort& port, StatusRecord status, ReplyWait& wait,
                              int64_t limitSeconds);

// One receive straight from the connection: the count of bytes, negative when nothing could be
// received.
using DirectReceive = std::function<ssize_t(uint8_t* bytes, size_t length)>;

// Asks for the print-end counter until it is 1, checking the printer stays online; each answer
// is read by `receive` rather than the port's reads, so a failed receive counts as no answer.
void awaitPrintEndCounterOne(SMPort& port, StatusRecord status, ReplyWait& wait,
                             int64_t limitSeconds, const DirectReceive& receive);

} // namespace printerport
