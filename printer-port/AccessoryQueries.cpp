/*
 * Asks the printer for firmware, DIP switch and security settings, and drives its Bluetooth module
 * with AT commands. The queries share one pattern: write a request, then poll read with short
 * pauses until a reply is complete or the time-out has passed. gatherFrame does this for framed
 * replies, with a parser passed in by the caller, and getPrinterResponseWithSettingTitle does it
 * for AT text. Firmware and DIP switch results are kept in fields. AT commands need enterATMode
 * first, which is the order disconnect follows.
 */
#include "printer-port/AtReply.h"
#include "printer-port/ExternalAccessoryPort.h"
#include "printer-port/FirmwareInfo.h"
#include "printer-port/PortException.h"

#include <thread>

namespace printerport {

namespace {

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

platform::Bytes dipSwitchRequest(int block) {
    // The block number is sent as an ASCII digit, 1 as 0x31, so it has to be a single digit.
    return {0x1B, 0x23, 0x2C, uint8_t('0' + block), 0x0A, 0x00};
}

} // namespace

bool ExternalAccessoryPort::retrieveFirmwareInformation() {
    OnyxPrinterStatus_2 status;
    try {
        if (!getParsedStatus(status, 2) || status.offline == 1) {
            // An offline printer is not asked at all, and a PortException from the status request
            // counts as a plain failure.
            return false;
        }
    } catch (const PortException&) {
        return false;
    }
    // getParsedStatus succeeds only for emulations 1 and 2, so the second branch is reached with
    // 1.
    return p_emulation == 2 ? retrieveESCPOSFirmwareInformation() : retrieveFirmwareInformation2();
}

// Replies are searched in everything gathered since the request, so that a reply split over two
// reads is still found. The frame's text, or none when none came within the time-out.
std::optional<platform::Bytes> ExternalAccessoryPort::gatherFrame(const FrameSearch& search) {
    Stopwatch watch;
    platform::Bytes gathered;
    for (;;) {
        if (auto chunk = read(128)) {
            gathered.insert(gathered.end(), chunk->begin(), chunk->end());
        }
        size_t start = 0;
        size_t count = 0;
        // The search runs before the time check, so a frame that came with the last read still
        // counts. The parser reports where the text lies in the gathered bytes, and a copy of that
        // range is returned.
        if (search(gathered, start, count)) {
            return platform::Bytes(gathered.begin() + long(start),
                                   gathered.begin() + long(start + count));
        }
        if (watch.exceeded(limitSeconds())) {
            return std::nullopt;
        }
        sleepSeconds(0.2);
    }
}

bool ExternalAccessoryPort::retrieveFirmwareInformation2() {
    if (!writeSequence({0x1B, 0x23, 0x2A, 0x0A, 0x00})) {
        return false;
    }
    auto text = gatherFrame([](const platform::Bytes& b, size_t& start, size_t& count) {
        return parseFirmwareInfo(b.data(), b.size(), start, count) == 0;
    });
    if (!text) {
        return false;
    }
    firmwareInformation_ = platform::textOf(*text);
    return true;
}

bool ExternalAccessoryPort::retrieveESCPOSFirmwareInformation() {
    if (!writeSequence({0x1D, 0x49, 0x41})) {
        return false;
    }
    Stopwatch watch;
    for (;;) {
        auto chunk = read(128);
        if (chunk && !chunk->empty()) {
            std::string text(chunk->begin(), chunk->end());
            // The first and last byte are framing and are cut off: 5 bytes leave the middle 3. The
            // size check keeps size - 2 from wrapping around for a single byte.
            firmwareInformation_ = text.size() < 2 ? "" : text.substr(1, text.size() - 2);
            return true;
        }
        if (watch.exceeded(limitSeconds())) {
            return false;
        }
        sleepSeconds(0.1);
    }
}

std::optional<platform::Bytes> ExternalAccessoryPort::retrieveDipSwitchInformation(int block) {
    if (!writeSequence(dipSwitchRequest(block))) {
        return std::nullopt;
    }
    auto text = gatherFrame([block](const platform::Bytes& b, size_t& start, size_t& count) {
        return parseLatestDipSwitchInfo(b.data(), b.size(), char('0' + block), start, count) == 0;
    });
    // A block's setting is exactly two characters; a frame of another length counts as no answer.
    if (!text || text->size() != 2) {
        return std::nullopt;
    }
    return text;
}

bool ExternalAccessoryPort::retrieveDipSwitchInformation() {
    auto first = retrieveDipSwitchInformation(1);
    if (!first) {
        return false;
    }
    // Both blocks are read before either is stored, so a failure on the second leaves the field
    // unchanged.
    auto second = retrieveDipSwitchInformation(2);
    if (!second) {
        return false;
    }
    dipSwitchInformation_.push_back(*first);
    dipSwitchInformation_.push_back(*second);
    return true;
}

int64_t ExternalAccessoryPort::retrieveButtonSecurityTimeout() {
    if (!writeSequence(dipSwitchRequest(1))) {
        return -1;
    }
    Stopwatch watch;
    platform::Bytes reply;
    while (reply.size() < 7) {
        // Only the missing bytes are asked for, so the reply can never grow past 7 and later data
        // stays in the stream.
        if (auto chunk = read(uint32_t(7 - reply.size()))) {
            reply.insert(reply.end(), chunk->begin(), chunk->end());
        }
        if (reply.size() == 7) {
            break;
        }
        if (watch.exceeded(limitSeconds())) {
            return -1;
        }
        sleepSeconds(0.2);
    }
    // The top two bits of the fifth byte select the time: 0x40 >> 6 is 1 and adds 10000 to
    // timeout_. The value 3 gives 0, which differs from the -1 of a failed query.
    switch (reply[4] >> 6) {
    case 0:
        return int64_t(timeout_) + 20000;
    case 1:
        return int64_t(timeout_) + 10000;
    case 2:
        return int64_t(timeout_) + 5000;
    default:
        return 0;
    }
}

bool ExternalAccessoryPort::enterATMode() {
    // Silence before and after the slashes lets a modem-style escape be told apart from ordinary
    // data, so neither pause can be dropped.
    sleepSeconds(1.0);
    if (!writeSequence(platform::bytesOf("///"))) {
        return false;
    }
    sleepSeconds(1.5);
    if (!writeSequence(platform::bytesOf("AT*AILBA?\r"))) {
        return false;
    }
    // An answer is the title plus 12 characters, 19 in all. An error reply also comes back as
    // text, hence the check of the beginning.
    auto reply = getPrinterResponseWithSettingTitle("*AILBA:", 12, 10000);
    return reply && reply->rfind("*AILBA:", 0) == 0;
}

std::optional<std::string>
ExternalAccessoryPort::getPrinterResponseWithSettingTitle(const std::optional<std::string>& title,
                                                          size_t length, uint32_t timeoutMillis) {
    auto start = std::chrono::steady_clock::now();
    // Limits are whole seconds and at least one: 500 gives 1.0, and 2500 gives 2.0.
    double limit = timeoutMillis < 1000 ? 1.0 : double(timeoutMillis / 1000);
    std::string text;
    for (;;) {
        auto chunk = read(512);
        // Unlike gatherFrame, a failed read ends the wait at once; an empty chunk does not.
        if (!chunk) {
            return std::nullopt;
        }
        text.append(chunk->begin(), chunk->end());
        // Judged on all the text so far, because the closing OK or ERROR may be split over two
        // reads.
        AtReply reply = judgeAtReply(text, title, length);
        if (reply.complete) {
            return reply.answer;
        }
        std::chrono::duration<double> passed = std::chrono::steady_clock::now() - start;
        if (passed.count() > limit) {
            return std::nullopt;
        }
        sleepSeconds(0.2);
    }
}

bool ExternalAccessoryPort::disconnectBluetoothConnection() {
    if (!writeSequence(platform::bytesOf("AT*AMWS=10,0,0,0,1,0\r"))) {
        return false;
    }
    Stopwatch watch;
    for (;;) {
        // This wait lets a hang-up be noticed, without which isConnected could go on reporting a
        // link. Losing the connection is the success case here.
        link_.waitForEvents(0.1);
        if (!isConnected()) {
            return true;
        }
        if (watch.exceeded(limitSeconds())) {
            return false;
        }
        sleepSeconds(0.2);
    }
}

bool ExternalAccessoryPort::disconnect() {
    // The command that drops the connection is sent only after the module has answered in AT mode.
    return enterATMode() && disconnectBluetoothConnection();
}

} // namespace printerport
