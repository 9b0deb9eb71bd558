/*
 * Brackets a print job so that the caller can learn whether the printer got through it.
 * beginCheckedBlock brings the printer to a known state and ends in finishBegin; endCheckedBlock
 * sends end markers behind the job and polls through endOnyx or endEscPos, depending on
 * p_emulation. On the Onyx path both halves depend on the printer's ETB counter: it has to start
 * from zero for the final count of 2 to mean anything. True can also come with status.offline set,
 * so callers have to check both.
 */
#include "printer-port/ExternalAccessoryPort.h"
#include "printer-port/PortException.h"

#include <thread>

namespace printerport {

namespace {

const platform::Bytes etb{0x17};
const platform::Bytes clearEtbCounter{0x1B, 0x1E, 0x45, 0x00};
// Two ETBs, so that a counter cleared at the beginning ends at the 2 that endOnyx waits for.
const platform::Bytes endMarkers{0x17, 0x17};
const platform::Bytes beginEscPos{0x1B, 0x1D, 0x03, 0x02, 0x00, 0x00};
const platform::Bytes escPosEndSequence{0x1B, 0x1D, 0x03, 0x01, 0x00, 0x00};
const platform::Bytes statusPrefix{0x1B, 0x1D, 0x03, 0x04, 0x00, 0x00};
const platform::Bytes printerStatusRequest{0x10, 0x04, 0x01};

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

// Waits until the printer has counted the ETB (`counted`) or cleared its counter again; an
// offline printer ends the wait at once.
bool ExternalAccessoryPort::waitForEtb(OnyxPrinterStatus_2& status, uint32_t level, bool counted) {
    Stopwatch watch;
    if (!isConnected()) {
        return false;
    }
    for (;;) {
        // A failed status request is not final here: polling goes on until the time-out or a lost
        // connection.
        if (getParsedStatus(status, level)) {
            bool reached = counted ? status.etbCounter != 0 : status.etbCounter == 0;
            if (status.offline == 1 || reached) {
                return true;
            }
        }
        if (watch.exceeded(limitSeconds())) {
            return false;
        }
        sleepSeconds(secInterval());
        if (!isConnected()) {
            return false;
        }
    }
}

bool ExternalAccessoryPort::finishBegin() {
    // A negative time-out sends nothing and leaves the printer's setting as it is. The seconds
    // travel in a single byte, so only 0 to 255 fit.
    if (dataTimeoutSeconds_ >= 0 &&
        !writeSequence({0x1B, 0x1D, 0x03, 0x05, 0x01, uint8_t(dataTimeoutSeconds_)})) {
        throw PortException("[beginCheckedBlock] Failed to set data cancel timeout");
    }
    return startDataCancel();
}

bool ExternalAccessoryPort::beginCheckedBlock(OnyxPrinterStatus_2& status, uint32_t level) {
    if (p_emulation != 1) {
        if (!writeSequence(beginEscPos) || !isConnected()) {
            return false;
        }
        // The result is ignored on purpose of flow: a missing status does not keep the block from
        // beginning.
        getParsedStatus(status, level);
        return finishBegin();
    }
    if (!getParsedStatus(status, level)) {
        return false;
    }
    if (status.offline == 1) {
        return true;
    }
    // Once this ETB is counted, the printer has worked through what was sent before it. Only then
    // is the counter cleared, so that earlier data cannot add to the count of the coming job.
    if (!writeSequence(etb)) {
        throw PortException("Native WritePort failed");
    }
    if (!waitForEtb(status, level, true)) {
        return false;
    }
    if (status.offline == 1) {
        return true;
    }
    if (!writeSequence(clearEtbCounter) || !waitForEtb(status, level, false)) {
        return false;
    }
    return finishBegin();
}

bool ExternalAccessoryPort::endCheckedBlock(OnyxPrinterStatus_2& status, uint32_t level) {
    Stopwatch watch;
    // Whole seconds only: 10500 ms gives 10. The stopwatch is created before the writes, so their
    // time counts against the limit as well.
    int64_t limit = int64_t(endCheckedBlockTimeoutMillis_ / 1000);
    if (!writeSequence(p_emulation == 1 ? endMarkers : escPosEndSequence) ||
        !writeSequence(statusPrefix)) {
        return false;
    }
    return p_emulation == 1 ? endOnyx(status, level, limit, watch)
                            : endEscPos(status, level, limit, watch);
}

bool ExternalAccessoryPort::endOnyx(OnyxPrinterStatus_2& status, uint32_t level, int64_t limit,
                                    const Stopwatch& since) {
    for (;;) {
        while (!getParsedStatus(status, level)) {
            if (since.exceeded(limit)) {
                return false;
            }
            sleepSeconds(secShortInterval());
        }
        // A smaller count means that the job's end has not been reached yet; offline ends the wait
        // because the count may then never get there.
        if (status.offline == 1 || status.etbCounter == 2) {
            return true;
        }
        if (since.exceeded(limit)) {
            return false;
        }
        sleepSeconds(secShortInterval());
    }
}

bool ExternalAccessoryPort::endEscPos(OnyxPrinterStatus_2& status, uint32_t level, int64_t limit,
                                      const Stopwatch& since) {
    if (!writeSequence(statusPrefix)) {
        return false;
    }
    bool complete = false;
    for (;;) {
        if (!writeSequence(printerStatusRequest)) {
            return false;
        }
        auto byte = readByte(limit, since, false);
        if (byte && *byte == 0x1B) {
            // The print-end reply: its counter, the seventh byte, tells the job is printed.
            platform::Bytes rest;
            // The reply has eight bytes, the 0x1B already read and seven more, so rest[5] is the
            // seventh. The answer to the status request comes behind it and is read separately.
            while (rest.size() < 7) {
                auto next = readByte(limit, since, false);
                if (!next) {
                    return false;
                }
                rest.push_back(*next);
            }
            // Once seen, completion is kept, since a later round may bring only a status byte.
            complete = complete || rest[5] != 0;
            byte = readByte(limit, since, false);
        }
        if (!byte) {
            return false;
        }
        // The mask checks the fixed bits of an ESC/POS status byte: 0x12 passes, and so does 0x1A,
        // as 0x1A & 0x93 is 0x12. Bit 0x08, set in 0x1A, means offline and ends the wait without a
        // print-end reply.
        if ((*byte & 0x93) == 0x12) {
            if (complete || (*byte & 0x08) != 0) {
                break;
            }
            if (since.exceeded(limit)) {
                return false;
            }
            sleepSeconds(0.2);
        }
        if (!writeSequence(statusPrefix)) {
            return false;
        }
    }
    // Late replies are drained first, or getParsedStatus would take them for answers to its own
    // requests.
    for (auto rest = read(1); rest && !rest->empty(); rest = read(1)) {
    }
    return getParsedStatus(status, level);
}

} // namespace printerport
