/*
 * Brackets a print job with commands and status checks, so that the caller learns whether the
 * printer got through it. The begin call prepares the printer and the end call polls until it
 * reports completion, each by a sequence that depends on emulation_. An offline printer can end a
 * wait with true, so callers have to look at the status record as well as the result.
 */
#include "printer-port/PrinterCommands.h"
#include "printer-port/Stopwatch.h"
#include "printer-port/TcpTransport.h"

namespace printerport {

namespace {

// The print-end answer 1B 1D 03 x x x c with a counter c that is not 0.
bool jobCompleteReply(const platform::Bytes& b) {
    // The answer may start at any offset, but all eight bytes must have arrived before it counts.
    for (size_t p = 0; p + 8 <= b.size(); ++p) {
        if (b[p] == 0x1B && b[p + 1] == 0x1D && b[p + 2] == 0x03 && b[p + 6] != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool TcpTransport::beginCheckedBlock(OnyxPrinterStatus_2& status) {
    if (!ensureConnected()) {
        return false;
    }
    if (emulation_ == 1) {
        return beginOnyx(status);
    }
    if (!sendAll(commands::checkedBlockBoth) || !sendAll(commands::beginEscPos)) {
        return false;
    }
    // Only asked so that the printer reports; the outcome does not decide the begin.
    (void)getParsedStatus(status);
    // The status query may have lost the connection, so it is checked again before the last
    // command.
    return ensureConnected() && sendAll(commands::beginLast);
}

// Works in two phases under one stopwatch: wait until the ETB counter leaves 0, then clear it and
// wait until it reads 0 again, so the job starts from a known count.
bool TcpTransport::beginOnyx(OnyxPrinterStatus_2& status) {
    Stopwatch watch;
    // Whole seconds, rounded down: 10500 ms gives 10, and the wait ends once more than 10 have
    // passed.
    int64_t limit = ioTimeout_ / 1000;
    if (!sendAll(commands::checkedBlockOnyxFirst) || !sendAll(commands::checkedBlockBoth) ||
        !sendAll(commands::etb) || !getParsedStatus(status)) {
        return false;
    }
    while (status.etbCounter == 0) {
        if (status.offline) {
            return true;
        }
        if (watch.exceeded(limit)) {
            return false;
        }
        pauseMillis(200);
        if (!getParsedStatus(status)) {
            return false;
        }
    }
    if (status.offline) {
        return true;
    }
    if (!sendAll(commands::clearEtbCounter) || !sendAll(commands::onyxStatusRequest)) {
        return false;
    }
    for (;;) {
        if (!getParsedStatus(status)) {
            return false;
        }
        if (status.offline || status.etbCounter == 0) {
            break;
        }
        if (watch.exceeded(limit)) {
            return false;
        }
        pauseMillis(200);
        if (!sendAll(commands::onyxStatusRequest)) {
            return false;
        }
    }
    return sendAll(commands::beginLast);
}

bool TcpTransport::endCheckedBlock(OnyxPrinterStatus_2& status) {
    if (!ensureConnected()) {
        return false;
    }
    if (emulation_ == 1) {
        return endOnyx(status);
    }
    if (emulation_ == 2) {
        return endEscPos(status);
    }
    return false;
}

bool TcpTransport::endOnyx(OnyxPrinterStatus_2& status) {
    Stopwatch watch;
    if (!sendAll(commands::checkedBlockOnyxFirst) || !sendAll(commands::checkedBlockBoth) ||
        !sendAll(commands::endOnyx) || !getParsedStatus2(status, endTimeout_)) {
        return false;
    }
    // The counter must be exactly 2; beginOnyx brought it to 0 before the job.
    while (!status.offline && status.etbCounter != 2) {
        if (watch.exceeded(endTimeout_ / 1000)) {
            return false;
        }
        pauseMillis(200);
        if (!getParsedStatus2(status, endTimeout_)) {
            return false;
        }
    }
    return true;
}

bool TcpTransport::endEscPos(OnyxPrinterStatus_2& status) {
    Stopwatch watch;
    if (!sendAll(commands::checkedBlockBoth) || !sendAll(commands::endEscPos) ||
        !getParsedStatus(status)) {
        return false;
    }
    // Kept across passes so that an answer split over several receives is still recognised.
    platform::Bytes replies;
    for (;;) {
        if (status.offline) {
            return true;
        }
        if (!receiveRaw(replies, 1024)) {
            return false;
        }
        if (jobCompleteReply(replies)) {
            return true;
        }
        if (watch.elapsedMillis() > int64_t(endTimeout_)) {
            return false;
        }
        pauseMillis(200);
        // In this emulation the status reply comes over a separate connection, so the query leaves
        // the completion answer unread for receiveRaw.
        if (!getParsedStatus(status)) {
            return false;
        }
    }
}

} // namespace printerport
