/*
 * Reads the printer's status in the form its emulation uses and decodes it into an
 * OnyxPrinterStatus_2. getParsedStatus dispatches to onyxStatus, which collects one block whose
 * first byte announces its length, or to escPosStatus, which asks three questions with one-byte
 * answers. Failures take two forms: false for silence or an undecodable reply, and PortException
 * for a connection found lost, so callers have to be ready for both.
 */
#include "printer-port/ExternalAccessoryPort.h"
#include "printer-port/PortException.h"
#include "printer-port/StatusDecoding.h"

#include <algorithm>
#include <thread>

namespace printerport {

namespace {

constexpr const char* kDisconnected = "GetParsedStatus detected bluetooth disconnection";
const platform::Bytes onyxStatusRequest{0x1B, 0x2A, 0x72, 0x42, 0x1B, 0x1D, 0x03,
                                        0x04, 0x00, 0x00, 0x1B, 0x06, 0x01};
const platform::Bytes escPosStatusPrefix{0x1B, 0x1D, 0x03, 0x04, 0x00, 0x00};

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Bytes before the first one that announces a status length are no status: they are dropped so
// that the reply after them is still found.
void dropUntilStatusHeader(platform::Bytes& gathered) {
    auto header = std::find_if(gathered.begin(), gathered.end(),
                               [](uint8_t b) { return CalculateStatusLength(b) != 0; });
    // Without any header, find_if returns the end and everything is dropped.
    gathered.erase(gathered.begin(), header);
}

} // namespace

// The level is ignored, and an emulation other than 1 or 2 fails without any traffic.
bool ExternalAccessoryPort::getParsedStatus(OnyxPrinterStatus_2& status, uint32_t) {
    if (p_emulation == 1) {
        return onyxStatus(status);
    }
    if (p_emulation == 2) {
        return escPosStatus(status);
    }
    return false;
}

bool ExternalAccessoryPort::onyxStatus(OnyxPrinterStatus_2& status) {
    // The request is sent at most twice, with up to ten polls after each. The second attempt
    // starts with an empty buffer, so a fragment from the first is not joined to the new reply.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!writeSequence(onyxStatusRequest)) {
            throw PortException("Native WritePort failed");
        }
        platform::Bytes gathered;
        for (int poll = 0; poll < 10; ++poll) {
            if (!isConnected()) {
                throw PortException(kDisconnected);
            }
            auto chunk = read(128);
            if (chunk && !chunk->empty()) {
                gathered.insert(gathered.end(), chunk->begin(), chunk->end());
                dropUntilStatusHeader(gathered);
                uint32_t length = gathered.empty() ? 0 : CalculateStatusLength(gathered[0]);
                // The first byte gives the full length, so a partial block waits for more polls.
                // Bytes beyond that length are not copied into the status.
                if (length != 0 && gathered.size() >= length) {
                    setRawStatus(status, gathered.data(), length);
                    BuildParsedStatus(status);
                    return true;
                }
            }
            sleepSeconds(secInterval());
        }
    }
    return false;
}

std::optional<uint8_t> ExternalAccessoryPort::readByte(int64_t limit, const Stopwatch& since,
                                                       bool raise) {
    for (;;) {
        // Reading comes before the time check, so a byte that is already there is returned even
        // when the limit has passed.
        auto byte = read(1);
        if (byte && !byte->empty()) {
            return (*byte)[0];
        }
        if (since.exceeded(limit)) {
            return std::nullopt;
        }
        sleepSeconds(0.2);
        // Only callers that pass raise get an exception for a lost connection; for the others it
        // shows up as none at the time-out.
        if (raise && !isConnected()) {
            throw PortException(kDisconnected);
        }
    }
}

bool ExternalAccessoryPort::escPosStatus(OnyxPrinterStatus_2& status) {
    // Cleared once, before the loop, so that the three replies can add to the same status.
    status.coverOpen = 0;
    status.offline = 0;
    status.receiptPaperEmpty = 0;
    // One stopwatch covers all three replies, so the limit holds for them together and not for
    // each.
    Stopwatch watch;
    if (!writeSequence(escPosStatusPrefix)) {
        return false;
    }
    const uint8_t requests[] = {1, 2, 4};
    for (int index = 0; index < 3; ++index) {
        // Each request waits for its answer before the next goes out. The answer is a single byte,
        // and only the index tells the decoder which question it belongs to.
        if (!writeSequence({0x10, 0x04, requests[index]})) {
            return false;
        }
        if (!isConnected()) {
            throw PortException(kDisconnected);
        }
        auto byte = readByte(limitSeconds(), watch, true);
        if (!byte) {
            return false;
        }
        status.raw[0] = *byte;
        status.rawLength = 1;
        if (!BuildParsedStatusESCPOS(status, index)) {
            return false;
        }
    }
    return true;
}

bool ExternalAccessoryPort::getOnlineStatus(bool& online) {
    if (!writeSequence({0x1B, 0x06, 0x01})) {
        return false;
    }
    // A PortException from the status request is not caught here and reaches the caller.
    return onlineFromStatus([this](OnyxPrinterStatus_2& s) { return getParsedStatus(s, 2); },
                            online);
}

} // namespace printerport
