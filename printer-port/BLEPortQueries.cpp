/*
 * Queries the printer's status and firmware text and brackets a print job between a begin and an
 * end sequence. A query sends its fixed bytes through sendData, then moves whatever has arrived
 * from the port's receive buffer into a local one every 200 ms and searches that until a reply is
 * complete or time runs out. beginCheckedBlock leaves the polling to getParsedStatus, and
 * endCheckedBlock turns to it when the job's end was confirmed without a status.
 */
#include "printer-port/BLEPort.h"
#include "printer-port/FirmwareInfo.h"
#include "printer-port/StatusDecoding.h"

#include <algorithm>

namespace printerport {

using platform::Bytes;
using platform::bytesFromHex;

namespace {

constexpr int kPollMillis = 200;
constexpr uint64_t kCheckedBlockStatusSeconds = 10;
// Replies of a printer that never completes are not gathered without end.
constexpr size_t kMostGathered = 4096;

const Bytes& statusRequest() {
    static const Bytes bytes = bytesFromHex("1B 2A 72 42 1B 1D 03 04 00 00 1B 06 01");
    return bytes;
}

const Bytes& beginSequence() {
    static const Bytes bytes = bytesFromHex("1B 2A 72 42 1B 1D 03 04 00 00 1B 1E 61 01 "
                                            "1B 1D 03 02 00 00 1B 1D 03 03 00 00 1B 06 01");
    return bytes;
}

const Bytes& endSequence() {
    static const Bytes bytes = bytesFromHex("1B 1D 03 01 00 00 1B 1D 03 04 00 00");
    return bytes;
}

const Bytes& completionReply() {
    static const Bytes bytes = bytesFromHex("1B 1D 03 01 00 00 01 00");
    return bytes;
}

const Bytes& firmwareQuery() {
    static const Bytes bytes = bytesFromHex("1B 23 2A 0A 00");
    return bytes;
}

// Keeps the newest bytes when the limit is passed: 4090 pending and 20 received make 4110, so the
// oldest 14 go.
void gather(Bytes& pending, const Bytes& received) {
    pending.insert(pending.end(), received.begin(), received.end());
    if (pending.size() > kMostGathered) {
        pending.erase(pending.begin(), pending.end() - long(kMostGathered));
    }
}

// Finds the first complete status reply in the gathered bytes and parses it. Bytes that may
// begin a reply still arriving are kept for the next poll, so that a reply split across
// notifications is joined; what comes before them is dropped.
bool findStatus(Bytes& pending, OnyxPrinterStatus_2& status) {
    std::optional<size_t> partial;
    for (size_t i = 0; i < pending.size(); ++i) {
        uint32_t n = CalculateStatusLength(pending[i]);
        // A length of 0 is taken to mean that no status begins with this byte.
        if (n == 0) {
            continue;
        }
        if (i + n <= pending.size()) {
            setRawStatus(status, pending.data() + i, n);
            BuildParsedStatus(status);
            pending.erase(pending.begin(), pending.begin() + long(i + n));
            return true;
        }
        // The earliest possible start is noted and the scan goes on, because a stray byte that
        // looks like a start must not hide a complete reply behind it.
        partial = partial.value_or(i);
    }
    // If byte 3 of 5 announces 9 bytes, 3 + 9 exceeds 5, so the first 3 are dropped and 2 wait for
    // more. Without a possible start everything goes.
    pending.erase(pending.begin(), pending.begin() + long(partial.value_or(pending.size())));
    return false;
}

bool contains(const Bytes& bytes, const Bytes& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

} // namespace

bool BLEPort::getParsedStatus(OnyxPrinterStatus_2& status, uint64_t timeoutSec, bool sendCommands) {
    if (sendCommands) {
        // Emptied before the request, so an older status is not taken for its answer. With
        // sendCommands false the buffer stays, as the reply to the caller's own sequence may
        // already be in it.
        emptyReceiveBuffer();
        if (sendData(statusRequest(), nullptr) < 1) {
            return false;
        }
    }
    platform::TimePoint start = clock_->now();
    Bytes pending;
    for (;;) {
        gather(pending, receiveDataWithError(nullptr));
        if (findStatus(pending, status)) {
            return true;
        }
        // Checked after the search, so a reply that came in just before the link was lost still
        // counts. The limit works on whole seconds: 10 gives up when the difference reaches 11.
        if (wholeSecondsSince(start) > int64_t(timeoutSec) || !connected()) {
            return false;
        }
        pause(kPollMillis);
    }
}

bool BLEPort::beginCheckedBlock(OnyxPrinterStatus_2& status) {
    emptyReceiveBuffer();
    if (sendData(beginSequence(), nullptr) < int64_t(beginSequence().size())) {
        return false;
    }
    return getParsedStatus(status, kCheckedBlockStatusSeconds, false);
}

bool BLEPort::endCheckedBlock(OnyxPrinterStatus_2& status, uint8_t) {
    // A status that arrived before the closing sequence says nothing of the job's end.
    emptyReceiveBuffer();
    if (sendData(endSequence(), nullptr) < 1) {
        return false;
    }
    platform::TimePoint start = clock_->now();
    Bytes pending;
    bool completed = false;
    for (;;) {
        gather(pending, receiveDataWithError(nullptr));
        if (pending.size() >= completionReply().size()) {
            // Looked for before findStatus, which removes bytes from pending, and remembered
            // across polls for the same reason.
            completed = completed || contains(pending, completionReply());
            if (findStatus(pending, status)) {
                return true;
            }
        }
        if (completed) {
            // The job's end is already confirmed, so the result is true even if this extra request
            // brings no status.
            getParsedStatus(status, kCheckedBlockStatusSeconds, true);
            return true;
        }
        // The division drops fractions of a second: 10500 ms counts as 10 s.
        if (wholeSecondsSince(start) > int64_t(endCheckedBlockTimeoutMillis() / 1000) ||
            !connected()) {
            return false;
        }
        pause(kPollMillis);
    }
}

bool BLEPort::retrieveFirmwareInformation() {
    if (sendData(firmwareQuery(), nullptr) < 1) {
        return false;
    }
    platform::TimePoint start = clock_->now();
    Bytes pending;
    for (;;) {
        gather(pending, receiveDataWithError(nullptr));
        size_t at = 0;
        size_t count = 0;
        // On 0, at and count mark where the text lies in pending; until then the loop keeps
        // gathering.
        if (parseFirmwareInfo(pending.data(), pending.size(), at, count) == 0) {
            setFirmwareInformation(
                std::string(pending.begin() + long(at), pending.begin() + long(at + count)));
            return true;
        }
        if (wholeSecondsSince(start) > int64_t(p_timeoutSec)) {
            return false;
        }
        pause(kPollMillis);
    }
}

} // namespace printerport
