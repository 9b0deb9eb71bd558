/*
 * Queries the printer for its firmware text, its DIP switch settings and its button security time.
 * Each query sends a command, then gathers reply bytes in a local buffer until a parser accepts
 * them or the I/O time-out passes. Firmware and switch texts are stored in the transport only
 * after a complete answer, so a failed query leaves the earlier text in place.
 */
#include "printer-port/FirmwareInfo.h"
#include "printer-port/PrinterCommands.h"
#include "printer-port/Stopwatch.h"
#include "printer-port/TcpTransport.h"

#include <algorithm>

namespace printerport {

namespace {

constexpr size_t replyBufferSize = 512;

// The ESC/POS firmware answer: the text after the last "_", complete once a NUL follows it.
std::optional<std::string> escPosFirmwareText(const platform::Bytes& b) {
    auto underscore = std::find(b.rbegin(), b.rend(), '_');
    if (underscore == b.rend()) {
        return std::nullopt;
    }
    // base() of the reverse iterator is the position just after the underscore, where the text
    // begins.
    auto from = underscore.base();
    auto nul = std::find(from, b.end(), 0);
    if (nul == b.end() || nul == from) {
        return std::nullopt;
    }
    return std::string(from, nul);
}

} // namespace

// Appends to the buffer and offers all of it to `found` after each read, so an answer may arrive
// in pieces. A read that brings 0 bytes is no failure, just another round.
template <typename Found> bool TcpTransport::readDataUntil(platform::Bytes& buffer, Found found) {
    Stopwatch watch;
    for (;;) {
        size_t have = buffer.size();
        uint32_t count = 0;
        // Grown to full size for the read, then cut back to what arrived. Once 512 bytes are held
        // the next read has no room and fails, so an answer must fit in that.
        buffer.resize(replyBufferSize);
        bool ok = read(buffer.data() + have, uint32_t(replyBufferSize - have), count);
        buffer.resize(have + count);
        if (!ok) {
            return false;
        }
        if (found(buffer)) {
            return true;
        }
        if (watch.exceeded(ioTimeout_ / 1000)) {
            return false;
        }
        pauseMillis(200);
    }
}

bool TcpTransport::retrieveFirmwareInformation() {
    if (portFromSettings_) {
        firmware_ = "";
        return true;
    }
    // The model probe has already stored this name, so no query is needed.
    if (firmware_ == "TSP100LAN" && sharing_) {
        return true;
    }
    OnyxPrinterStatus_2 status;
    if (!getParsedStatus(status) || status.offline) {
        return false;
    }
    return emulation_ == 2 ? escPosFirmware() : onyxFirmware();
}

bool TcpTransport::onyxFirmware() {
    platform::Bytes buffer;
    std::string text;
    auto found = [&](const platform::Bytes& b) {
        size_t start = 0;
        size_t count = 0;
        if (parseFirmwareInfo(b.data(), b.size(), start, count) != 0) {
            return false;
        }
        // The offsets refer to the buffer, so the text is copied out while they are valid.
        text.assign(b.begin() + long(start), b.begin() + long(start + count));
        return true;
    };
    if (!sendAll(commands::firmwareOnyx) || !readDataUntil(buffer, found)) {
        return false;
    }
    firmware_ = text;
    return true;
}

bool TcpTransport::escPosFirmware() {
    if (!sendAll(commands::firmwareEscPos)) {
        return false;
    }
    Stopwatch watch;
    platform::Bytes replies;
    for (;;) {
        // This answer is searched for in the plain byte stream, so it bypasses the frame parsing
        // that read() does.
        if (!receiveRaw(replies, replyBufferSize)) {
            return false;
        }
        if (auto text = escPosFirmwareText(replies)) {
            firmware_ = *text;
            return true;
        }
        if (watch.exceeded(ioTimeout_ / 1000)) {
            return false;
        }
        pauseMillis(200);
    }
}

bool TcpTransport::retrieveDipSwitchInformation() {
    OnyxPrinterStatus_2 status;
    if (!getParsedStatus(status) || status.offline) {
        return false;
    }
    return dipSwitchChannel(1) && dipSwitchChannel(2);
}

bool TcpTransport::discardStaleReplies() {
    // Draining moves data blocks into pending_, so the clearing has to come after it.
    if (!drainDataConnection()) {
        return false;
    }
    pending_.clear();
    pendingOffset_ = 0;
    return true;
}

bool TcpTransport::dipSwitchChannel(int channel) {
    // Whatever an earlier query left behind is no answer to this one.
    if (!discardStaleReplies()) {
        return false;
    }
    platform::Bytes buffer;
    std::string text;
    // The digit picks the channel in the reply; the index below requires channel to be 1 or 2.
    char digit = channel == 1 ? '1' : '2';
    auto found = [&](const platform::Bytes& b) {
        size_t start = 0;
        size_t count = 0;
        if (parseLatestDipSwitchInfo(b.data(), b.size(), digit, start, count) != 0) {
            return false;
        }
        text.assign(b.begin() + long(start), b.begin() + long(start + count));
        return true;
    };
    if (!sendAll(commands::dipSwitchQuery(channel)) || !readDataUntil(buffer, found)) {
        return false;
    }
    dipSwitch_[channel - 1] = text;
    return true;
}

int32_t TcpTransport::retrieveButtonSecurityTimeout() {
    if (!ensureConnected() || !discardStaleReplies()) {
        return -1;
    }
    platform::Bytes buffer;
    uint8_t code = 0;
    auto found = [&](const platform::Bytes& b) {
        size_t start = 0;
        size_t count = 0;
        // A block with fewer than two bytes lacks the one that holds the code, so polling goes on.
        if (parseLatestDipSwitchInfo(b.data(), b.size(), '1', start, count) != 0 || count < 2) {
            return false;
        }
        // The top two bits are the code: 0x40 gives 1, which sets endTimeout_ to 10000 and, with
        // an I/O time-out of 10000, returns 20000.
        code = uint8_t(b[start + 1] >> 6);
        return true;
    };
    if (!sendAll(commands::dipSwitchQuery(1)) || !readDataUntil(buffer, found)) {
        return -1;
    }
    static constexpr int32_t buttonMillis[] = {20000, 10000, 5000, 0};
    // Code 3 returns a plain 0, without the I/O time-out added, and leaves endTimeout_ alone, as
    // code 0 does.
    if (code == 3) {
        return 0;
    }
    if (code != 0) {
        endTimeout_ = uint32_t(buttonMillis[code]);
    }
    return int32_t(ioTimeout_) + buttonMillis[code];
}

} // namespace printerport
