/*
 * Asks a network printer for its firmware text and its DIP switch settings through readPort and
 * writePort. Each query is sent once, and its reply is gathered in a 512-byte buffer that is
 * parsed again after each read, so a reply split over several reads is still found. The firmware
 * query keeps polling through empty reads until the time-out, while a switch query gives up at the
 * first one. The two get methods report failure by throwing PortException.
 */
#include "printer-port/FirmwareInfo.h"
#include "printer-port/PrinterCommands.h"
#include "printer-port/Stopwatch.h"
#include "printer-port/WiFiPort.h"

#include <algorithm>
#include <cstring>

namespace printerport {

namespace {

// Gives the index of the first "ver" in any letter case, or npos. The bound is written i + 3 <=
// size because size - 3 would wrap around for texts shorter than three characters.
size_t findVer(const std::string& text) {
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        if (std::tolower(uint8_t(text[i])) == 'v' && std::tolower(uint8_t(text[i + 1])) == 'e' &&
            std::tolower(uint8_t(text[i + 2])) == 'r') {
            return i;
        }
    }
    return std::string::npos;
}

} // namespace

FirmwareDictionary WiFiPort::getFirmwareInformation() {
    if (!getOnlineStatus()) {
        throw PortException("Device is offline in getFirmwareInformation.");
    }
    if (writePort(commands::firmwareOnyx, 0, 5) < 5) {
        throw PortException(
            "Failed to send the F/W info request command in getFirmwareInformation.");
    }
    Stopwatch watch;
    platform::Bytes received(replyChunk, 0);
    size_t have = 0;
    size_t start = 0;
    size_t count = 0;
    for (;;) {
        if (have < received.size()) {
            have += readPort(received, uint32_t(have), uint32_t(received.size() - have));
        }
        // A result of 0 means a reply was found, with its text at start for count bytes. Once the
        // buffer is full nothing more is read, and the time-out ends the loop.
        if (parseFirmwareInfo(received.data(), have, start, count) == 0) {
            break;
        }
        if (watch.exceeded(m_ioTimeoutMillis / 1000)) {
            throw PortException(
                "Failed to get the F/W info because of timeout in getFirmwareInformation.");
        }
        pauseMillis(200);
    }
    std::string text(received.begin() + long(start), received.begin() + long(start + count));
    text = text.substr(0, text.find('\0'));
    size_t ver = findVer(text);
    if (ver == std::string::npos) {
        throw PortException("Failed to get model name in getFirmwareInformation.");
    }
    // For "SM Ver2.0" ver is 3, so the model name is "SM " with its space kept and the version is
    // "2.0".
    std::string version = text.substr(ver + 3);
    if (version.empty()) {
        throw PortException("Failed to get F/W version in getFirmwareInformation.");
    }
    return {{"ModelName", text.substr(0, ver)}, {"FirmwareVersion", version}};
}

std::optional<platform::Bytes> WiFiPort::retrieveDipSwitchInformation(int block) {
    // Replies still waiting from an earlier query are no answer to this one.
    uint8_t stale[replyChunk];
    while (m_primarySocket.valid() && waitReadable(m_primarySocket.fd(), 0) &&
           receiveSome(m_primarySocket.fd(), stale, sizeof stale) > 0) {
    }
    platform::Bytes query = commands::dipSwitchQuery(block);
    writePort(query, 0, uint32_t(query.size()));
    Stopwatch watch;
    platform::Bytes received(replyChunk, 0);
    size_t have = 0;
    char digit = block == 1 ? '1' : '2';
    for (;;) {
        uint32_t n = 0;
        if (have < received.size()) {
            n = readPort(received, uint32_t(have), uint32_t(received.size() - have));
        }
        // n also stays 0 when the buffer is full, so this covers both a silent printer and 512
        // bytes without a matching reply.
        if (n == 0) {
            return std::nullopt;
        }
        have += n;
        size_t start = 0;
        size_t count = 0;
        if (parseLatestDipSwitchInfo(received.data(), have, digit, start, count) == 0) {
            // The result has two bytes in either case: a one-byte reply is filled up with 0.
            return platform::Bytes{received[start], uint8_t(count > 1 ? received[start + 1] : 0)};
        }
        if (watch.exceeded(m_ioTimeoutMillis / 1000)) {
            return std::nullopt;
        }
        pauseMillis(200);
    }
}

// Block 2 is asked for only after block 1 has answered, since the table needs both.
DipSwitchTable WiFiPort::getDipSwitchInformation() {
    auto first = retrieveDipSwitchInformation(1);
    auto second = first ? retrieveDipSwitchInformation(2) : std::nullopt;
    std::optional<DipSwitchTable> table;
    if (first && second) {
        table = Util::generateDipSwitchInformation(std::vector<platform::Bytes>{*first, *second});
    }
    if (!table) {
        throw PortException("Failed to get dip switch information in getDipSwitchInformation.");
    }
    return *table;
}

} // namespace printerport
