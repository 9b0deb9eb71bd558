/*
 * Sends commands to the reader and waits for the answers. command() takes commandLock_, and
 * commandLocked() builds the frame, writes it and retries when no response comes. Incoming bytes
 * take the other path: receive() feeds them to parser_, notes SYNs and signals received_, which
 * wakes readResponse(). timesMutex_ guards the time stamps that both sides use.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/ASCTrace.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"

#include <algorithm>
#include <array>

namespace payment {

namespace {

constexpr auto kCommandLockLimit = std::chrono::seconds(10);
constexpr int kAttempts = 3;
constexpr double kDefaultAckTimeout = 1.5;

bool isPowerOff(int type, int subCommand) {
    return type == 1 && subCommand == 3;
}

} // namespace

platform::Result<platform::Bytes> AudioSmartCardReader::command(int type, int subCommand,
                                                                const platform::Bytes& data,
                                                                double timeout, double ackTimeout,
                                                                bool forced) {
    // Checked before the lock is taken, so oversized data fails at once without waiting for a
    // running command.
    if (data.size() > ascframe::kMaxCommandData) {
        lastCommandStatus_ = -9;
        return PREFIX_makeError(-9, "Invalid argument: %@", {"data"});
    }
    if (!commandLock_.tryLockFor(kCommandLockLimit)) {
        lastCommandStatus_ = ASCStatus_STATUS_BUSY;
        return PREFIX_makeError(ASCStatus_STATUS_BUSY,
                                NSStringFromASCStatus(ASCStatus_STATUS_BUSY));
    }
    // The lock is held over all attempts, so another command cannot slip in between a frame and
    // its retry.
    auto result = commandLocked(type, subCommand, data, timeout, ackTimeout, forced);
    commandLock_.unlock();
    lastCommandStatus_ = result.ok() ? ASCStatus_STATUS_OK : static_cast<int>(result.error().code);
    return result;
}

platform::Result<platform::Bytes>
AudioSmartCardReader::commandLocked(int type, int subCommand, const platform::Bytes& data,
                                    double timeout, double ackTimeout, bool forced) {
    int status = ASCStatus_STATUS_OK;
    platform::Bytes answer;
    // Just a missing response is retried. A response with an error status ends the loop, as do an
    // unplugged reader, a running update and a failed write.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!stream_->isHeadsetPluggedIn()) {
            status = ASCStatus_NO_DEVICE_PLUGGED_IN;
            break;
        }
        // Forced commands still pass while an update is running; others are reported as busy.
        if (updateInProgress_ && !forced) {
            status = ASCStatus_STATUS_BUSY;
            break;
        }
        // The type keeps its low seven bits and the toggle is combined with it. The toggle flips
        // only after a response, so a retry carries the same value as the first attempt.
        auto frame = buildCommandFrame(static_cast<uint8_t>((type & 0x7F) | toggle_.load()),
                                       static_cast<uint8_t>(subCommand), data.data(), data.size());
        if (!frame.ok() || !sendFrame(*frame)) {
            status = ASCStatus_STATUS_AUDIO_ERROR;
            break;
        }
        std::optional<ASCResponse> response;
        // No answer is awaited when powering off. After 50 ms an empty response takes its place,
        // which also prevents a retry.
        if (isPowerOff(type, subCommand)) {
            sleepFor(platform::seconds(0.05));
            response = ASCResponse{};
        } else {
            response = readResponse(timeout, ackTimeout);
        }
        if (response) {
            status = response->status;
            answer = std::move(response->data);
            toggle_ ^= ascframe::kToggleSet;
            break;
        }
        status = ASCStatus_STATUS_TIMEOUT;
        PREFIX_LOG("*** ERROR IN COMMUNICATION, RETRYING ***");
    }
    PREFIX_LOG("Command %02x/%02x", type, subCommand);
    if (status != ASCStatus_STATUS_OK) {
        return PREFIX_makeError(status, NSStringFromASCStatus(status));
    }
    return answer;
}

bool AudioSmartCardReader::sendFrame(const platform::Bytes& frame) {
    {
        std::lock_guard lock(timesMutex_);
        lastCommandTime_ = now();
    }
    // Drops bytes left from an earlier exchange, so an old answer is not taken for the reply to
    // this frame.
    parser_.reset();
    // A partial write counts as a failure.
    return write(frame) == static_cast<long>(frame.size());
}

std::optional<ASCResponse> AudioSmartCardReader::readResponse(double timeout, double ackTimeout) {
    // Two limits run side by side. With a timeout of 10 and an ackTimeout of 1.5, a silent reader
    // is given up after 1.5 seconds; a SYN at 1.0 moves that to 2.5, but never past 10. An
    // ackTimeout of zero or less means 1.5.
    auto silence = platform::seconds(ackTimeout > 0 ? ackTimeout : kDefaultAckTimeout);
    auto start = now();
    {
        std::lock_guard lock(timesMutex_);
        // Setting this tells receive() that someone is waiting, so that it records each SYN.
        lastActivity_ = start;
    }
    auto end = start + platform::seconds(timeout);
    std::optional<ASCResponse> response;
    // The parser is asked before the limits are tested, so a response that came in just in time is
    // still used.
    while (!(response = parser_.takeResponse())) {
        platform::TimePoint quietUntil;
        {
            std::lock_guard lock(timesMutex_);
            quietUntil = *lastActivity_ + silence;
        }
        if (now() >= quietUntil) {
            PREFIX_LOG("No DATA in 1.5 sec");
            break;
        }
        if (now() >= end) {
            PREFIX_LOG("No DATA in specified interval");
            break;
        }
        // A signal ends this wait early, and the loop then works out the silence limit again from
        // the latest activity.
        received_.waitUntil(std::min(quietUntil, end));
    }
    std::lock_guard lock(timesMutex_);
    // Once cleared, later SYNs no longer update the time.
    lastActivity_.reset();
    return response;
}

void AudioSmartCardReader::receive() {
    std::array<uint8_t, ASCReceiveParser::kCapacity> bytes;
    // Reads no more than the parser has room for.
    size_t count = stream_->read(std::span(bytes.data(), parser_.space()));
    auto found = parser_.receive(bytes.data(), count);
    if (found.syns > 0) {
        // The first SYN marks the reader as ready, which is what wake() waits for.
        if (!initialised_.exchange(true)) {
            PREFIX_LOG("Init complete!");
        }
        std::lock_guard lock(timesMutex_);
        if (lastActivity_) {
            lastActivity_ = now();
        }
    }
    // Signalled last, so a woken thread sees the new flag and time.
    if (found.syns > 0 || found.response) {
        received_.signal();
    }
}

long AudioSmartCardReader::write(std::span<const uint8_t> bytes) {
    PREFIX_LOGDATA("W", bytes.data(), bytes.size(), true);
    return stream_->write(bytes);
}

platform::Result<platform::Bytes> AudioSmartCardReader::emsrCommand(const platform::Bytes& frame) {
    // The total is 5 seconds, with at most 1.5 of silence.
    return command(2, 9, frame, 5.0, 1.5, false);
}

platform::Result<platform::Bytes> AudioSmartCardReader::systemCommand(int subCommand,
                                                                      const platform::Bytes& data,
                                                                      double timeout,
                                                                      double ackTimeout) {
    // System commands are type 1 and are never forced, so they are refused during an update.
    return command(1, subCommand, data, timeout, ackTimeout, false);
}

} // namespace payment
