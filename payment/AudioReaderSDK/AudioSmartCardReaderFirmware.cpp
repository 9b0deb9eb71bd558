/*
 * Sends a firmware file to the reader as a header command, a run of body blocks and an end
 * command, reporting numbered phases on the way. Both updateFirmware forms pass runFirmwareUpdate
 * a step callback that forwards each report to the main queue; one works on the caller's thread,
 * the other on a global queue. runFirmwareUpdate checks the file and the device first, then wraps
 * transferFirmware in the idle-timer switch, the update flag and the keep-alive stop.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/ASCTrace.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace payment {

namespace {

constexpr double kFirmwareTimeout = 10.0;
constexpr double kFirmwareAckTimeout = 1.5;
constexpr size_t kBlockSize = 128;

enum : int {
    UpdateHeader = 5,
    UpdateBlock = 6,
    UpdateEnd = 7,
};

// The process's one stop flag: progress callbacks write it on the main queue, the updating
// thread reads it before each block.
std::atomic<bool> stopFlag{false};

// The callbacks take the flag as a plain bool on the main queue; what they write is kept.
template <typename Call> void withStopFlag(const Call& call) {
    bool stop = stopFlag.load();
    call(&stop);
    stopFlag = stop;
}

platform::Error failure(int status) {
    return PREFIX_makeError(status, NSStringFromASCStatus(status));
}

int statusOf(const platform::Result<void>& result) {
    return result.ok() ? ASCStatus_STATUS_OK : static_cast<int>(result.error().code);
}

// Puts the block's offset in front of its bytes, most significant byte first. The block at offset
// 256 therefore starts with 00 00 01 00.
platform::Bytes blockCommand(uint32_t offset, std::span<const uint8_t> bytes) {
    platform::Bytes data(4 + bytes.size());
    data[0] = static_cast<uint8_t>(offset >> 24);
    data[1] = static_cast<uint8_t>(offset >> 16);
    data[2] = static_cast<uint8_t>(offset >> 8);
    data[3] = static_cast<uint8_t>(offset);
    std::copy(bytes.begin(), bytes.end(), data.begin() + 4);
    return data;
}

} // namespace

std::optional<ASCFirmwareFileInformation>
AudioSmartCardReader::getFirmwareFileInformation(const platform::Bytes& file) const {
    auto parsed = ASCFirmwareFile::parse(file);
    if (!parsed) {
        return std::nullopt;
    }
    return parsed->information();
}

// Blocks until the update is over, while progress is queued to the main queue. If the caller
// occupies the main queue, no report is delivered, and no stop request can be made, until this
// returns. The callback gets no status; the returned result carries it.
platform::Result<void> AudioSmartCardReader::updateFirmware(const platform::Bytes& file,
                                                            FirmwareProgress statusUpdate) {
    return runFirmwareUpdate(file, [statusUpdate](int, int phase, float progress) {
        if (!statusUpdate) {
            return;
        }
        platform::mainQueue().async([statusUpdate, phase, progress] {
            withStopFlag([&](bool* stop) { statusUpdate(phase, progress, stop); });
        });
    });
}

// An update refused before it began reports phase 3 all the same: without it the caller would
// never learn that the update is over.
void AudioSmartCardReader::updateFirmware(const platform::Bytes& file,
                                          FirmwareCompletion completion) {
    // Holding self keeps the reader alive until the update ends, even if the caller lets go of it.
    // shared_from_this requires that a shared_ptr already owns the reader.
    platform::globalQueue().async([self = shared_from_this(), file, completion] {
        auto report = [completion](int status, int phase, float progress) {
            if (!completion) {
                return;
            }
            platform::mainQueue().async([completion, status, phase, progress] {
                withStopFlag([&](bool* stop) { completion(status, phase, progress, stop); });
            });
        };
        // Capturing this local by reference works because the step callback is called on this
        // thread, before runFirmwareUpdate returns.
        bool ended = false;
        auto result = self->runFirmwareUpdate(file, [&](int status, int phase, float progress) {
            ended = ended || phase == 3;
            report(status, phase, progress);
        });
        if (!ended) {
            report(statusOf(result), 3, 1.0f);
        }
    });
}

// The refusals at the top return before the idle timer and the flags are touched, and without
// calling step.
platform::Result<void> AudioSmartCardReader::runFirmwareUpdate(const platform::Bytes& file,
                                                               const FirmwareStep& step) {
    PREFIX_LOG("updateFirmware");
    const auto started = now();
    auto parsed = ASCFirmwareFile::parse(file);
    // The header goes out as one command, so a longer one could never be sent.
    if (!parsed || parsed->header().size() > ascframe::kMaxCommandData) {
        return failure(ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    auto info = getDeviceInfo();
    if (!info) {
        return failure(ASCStatus_STATUS_COMMUNICATION_ERROR);
    }
    // The header is chosen by the firmware version the reader reports, so the device information
    // has to be at hand before the transfer starts.
    const platform::Bytes header = parsed->headerFor(info->firmwareVersion);
    switchIdleTimer(true);
    updateInProgress_ = true;
    // The stop is set before the signal, so whatever the signal wakes already finds it. From the
    // idle-timer switch to its release there is no early return, so a failed transfer also reaches
    // the cleanup.
    keepAliveStop_ = true;
    keepAliveWake_.signal();
    auto result = transferFirmware(*parsed, header, step);
    updateInProgress_ = false;
    powerOff();
    switchIdleTimer(false);
    PREFIX_LOG("Firmware update complete in %.2f",
               std::chrono::duration<double>(now() - started).count());
    // Phase 3 means the update is over, not that it succeeded: a failed or stopped transfer also
    // reports it with progress 1.0, and the status tells them apart.
    step(statusOf(result), 3, 1.0f);
    return result;
}

// Reports phase 0 before the header, 2 before each block and 4 before the end command. The first
// failing command ends the transfer, and the end command is then not sent.
platform::Result<void> AudioSmartCardReader::transferFirmware(const ASCFirmwareFile& file,
                                                              const platform::Bytes& header,
                                                              const FirmwareStep& step) {
    step(ASCStatus_STATUS_OK, 0, 0.0f);
    if (auto sent = firmwareCommand(UpdateHeader, header); !sent) {
        return sent.error();
    }
    const auto body = file.body();
    for (size_t offset = 0; offset < body.size();) {
        // Without the end command the reader keeps its old firmware.
        if (stopFlag) {
            return PREFIX_makeError(kFirmwareUpdateStopped, "Firmware update stopped");
        }
        step(ASCStatus_STATUS_OK, 2, static_cast<float>(offset) / static_cast<float>(file.size()));
        // The last block may be short: a body of 300 bytes goes out as 128, 128 and 44 bytes at
        // offsets 0, 128 and 256. An empty body skips the loop.
        const size_t n = std::min(body.size() - offset, kBlockSize);
        auto sent = firmwareCommand(
            UpdateBlock, blockCommand(static_cast<uint32_t>(offset), body.subspan(offset, n)));
        if (!sent) {
            return sent.error();
        }
        offset += n;
    }
    step(ASCStatus_STATUS_OK, 4, 1.0f);
    if (auto ended = firmwareCommand(UpdateEnd, {}); !ended) {
        return ended.error();
    }
    return {};
}

void AudioSmartCardReader::setIdleTimerSwitch(IdleTimerSwitch idleTimer) {
    std::lock_guard lock(idleTimerMutex_);
    idleTimer_ = std::move(idleTimer);
}

void AudioSmartCardReader::switchIdleTimer(bool hold) const {
    IdleTimerSwitch idleTimer;
    {
        std::lock_guard lock(idleTimerMutex_);
        // The switch is copied under the lock and called outside it, so a callback that itself
        // calls setIdleTimerSwitch does not deadlock.
        idleTimer = idleTimer_;
    }
    if (idleTimer) {
        idleTimer(hold);
    }
}

platform::Result<platform::Bytes>
AudioSmartCardReader::firmwareCommand(int subCommand, const platform::Bytes& data) {
    return command(1, subCommand, data, kFirmwareTimeout, kFirmwareAckTimeout, true);
}

} // namespace payment
