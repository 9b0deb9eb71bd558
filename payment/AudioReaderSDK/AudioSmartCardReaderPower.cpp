/*
 * Wakes the reader, keeps it awake and switches it off. powerOn() clears the state of the last
 * connection, plays a tone through wake() and waits for receive() to set initialised_ when a SYN
 * arrives, then starts a thread that writes zeros every half second. The thread ends on a stop
 * request, a short write or 120 seconds without a command. commandLock_ keeps the tone and the
 * zeros from mixing with command frames.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/ASCTrace.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"

#include <array>

namespace payment {

namespace {

constexpr double kSettleAfterPlugIn = 0.7;
constexpr double kSynWait = 1.0;
constexpr double kKeepAliveInterval = 0.5;
constexpr double kKeepAlivePause = 0.02;
constexpr double kKeepAliveIdle = 120.0;
constexpr auto kCommandLockLimit = std::chrono::seconds(10);

// About 32 ms of a square wave at a quarter of the sample rate.
const std::array<int16_t, 1408>& wakeTone() {
    static const auto tone = [] {
        std::array<int16_t, 1408> samples{};
        for (size_t i = 0; i < samples.size(); ++i) {
            // Two samples high and two low make one cycle of four samples.
            samples[i] = (i % 4) < 2 ? 32000 : -32000;
        }
        return samples;
    }();
    return tone;
}

platform::Error failure(int status) {
    return PREFIX_makeError(status, NSStringFromASCStatus(status));
}

} // namespace

platform::Result<void> AudioSmartCardReader::powerOn() {
    PREFIX_LOG("powerOn");
    if (initialised_) {
        PREFIX_LOG("ready powered");
        return {};
    }
    initialised_ = false;
    toggle_ = ascframe::kToggleSet;
    parser_.reset();
    updateInProgress_ = false;
    {
        // A different reader may be plugged in now, so the cached device and key information must
        // be read afresh.
        std::lock_guard lock(stateMutex_);
        deviceInfo_.reset();
        keysInfo_.reset();
    }
    // The old thread must be joined before keepAlive_ is assigned below, since assigning over a
    // joinable std::thread ends the program. This applies also to a thread that has already
    // finished.
    stopKeepAlive();
    if (!stream_->isHeadsetPluggedIn()) {
        return failure(ASCStatus_NO_DEVICE_PLUGGED_IN);
    }
    std::optional<platform::TimePoint> plugIn;
    {
        std::lock_guard lock(stateMutex_);
        plugIn = plugInTime_;
    }
    // A reader plugged in at 10.0 and powered on at 10.2 is left alone until 10.7. With no
    // recorded plug-in time there is no wait.
    if (plugIn && now() < *plugIn + platform::seconds(kSettleAfterPlugIn)) {
        PREFIX_LOG("Sleeping for %.02f");
        platform::ClockSemaphore(clock_).sleepUntil(*plugIn +
                                                    platform::seconds(kSettleAfterPlugIn));
    }
    if (auto woken = wake(); !woken) {
        return woken;
    }
    // Both must be reset before the thread starts: stopKeepAlive() has just set the flag and
    // signalled, and the new thread would otherwise exit at once.
    keepAliveStop_ = false;
    keepAliveWake_.reset();
    keepAliveRunning_ = true;
    keepAlive_ = std::thread([this] { keepAliveThread(); });
    return {};
}

platform::Result<void> AudioSmartCardReader::wake() {
    if (!commandLock_.tryLockFor(kCommandLockLimit)) {
        return failure(ASCStatus_STATUS_BUSY);
    }
    // Tested again under the lock, because a SYN may have arrived while waiting for it.
    if (!initialised_) {
        received_.reset();
        // The tone returns at once, so the wait for SYN counts from here.
        auto deadline = now() + platform::seconds(kSynWait);
        if (!stream_->sendRawData(wakeTone())) {
            commandLock_.unlock();
            return failure(ASCStatus_STATUS_AUDIO_ERROR);
        }
        // received_ is signalled for responses as well as SYNs, so a wake-up alone does not prove
        // that the reader is ready.
        while (!initialised_ && received_.waitUntil(deadline)) {
        }
        if (!initialised_) {
            PREFIX_LOG("Init: timeout");
        }
    }
    commandLock_.unlock();
    if (!initialised_) {
        return failure(ASCStatus_STATUS_TIMEOUT);
    }
    return {};
}

void AudioSmartCardReader::powerOnWithCompletionBlock(StatusCompletion completion) {
    completeStatus([this] { return powerOn(); }, std::move(completion));
}

void AudioSmartCardReader::stopKeepAlive() {
    keepAliveStop_ = true;
    keepAliveWake_.signal();
    // A thread cannot join itself, so a call from the keep-alive thread just sets the flag.
    if (keepAlive_.joinable() && keepAlive_.get_id() != std::this_thread::get_id()) {
        keepAlive_.join();
    }
}

void AudioSmartCardReader::keepAliveThread() {
    {
        std::lock_guard lock(timesMutex_);
        lastCommandTime_ = now();
    }
    PREFIX_LOG("keepAliveThread: starting");
    while (!keepAliveStop_) {
        // The zeros go out through write(), which does not touch lastCommandTime_; otherwise the
        // thread would keep itself from ever becoming idle.
        if (keepAliveIdle()) {
            keepAliveStop_ = true;
            break;
        }
        if (initialised_) {
            keepAliveWrite();
        }
        if (!keepAliveStop_) {
            // Waiting on the semaphore instead of sleeping lets a stop request end the pause
            // early.
            keepAliveWake_.waitUntil(now() + platform::seconds(kKeepAliveInterval));
        }
    }
    PREFIX_LOG("keepAliveThread: exit");
    keepAliveRunning_ = false;
}

bool AudioSmartCardReader::keepAliveIdle() {
    std::lock_guard lock(timesMutex_);
    return now() - lastCommandTime_ > platform::seconds(kKeepAliveIdle);
}

void AudioSmartCardReader::keepAliveWrite() {
    if (!commandLock_.tryLockFor(kCommandLockLimit)) {
        return;
    }
    // powerOff() may have cleared the flag while this thread waited for the lock.
    if (initialised_) {
        const std::array<uint8_t, 2> zeros{0x00, 0x00};
        if (write(zeros) < 2) {
            keepAliveStop_ = true;
        } else {
            // The lock is held through the pause, so a command cannot follow the zeros for 20 ms.
            sleepFor(platform::seconds(kKeepAlivePause));
        }
    }
    commandLock_.unlock();
}

void AudioSmartCardReader::powerOff() {
    // Unplugging powers off too; the next reader may be another one.
    sessionKeys_.clear();
    // The thread is told to stop but not joined here; stopKeepAlive() does that on the next
    // power-on.
    keepAliveStop_ = true;
    keepAliveWake_.signal();
    // The exchange lets just one of several simultaneous calls send the command.
    if (initialised_.exchange(false)) {
        (void)sysPowerOff();
    }
}

void AudioSmartCardReader::powerOffWithCompletionBlock(StatusCompletion completion) {
    inBackground([this, completion]() -> std::function<void()> {
        powerOff();
        if (!completion) {
            return {};
        }
        return [completion] {
            completion(100);
        };
    });
}

platform::Result<void> AudioSmartCardReader::sysPowerOff() {
    PREFIX_LOG("sysPowerOff");
    // commandLocked() does not wait for an answer to this command, so success means that the frame
    // was sent.
    auto result = systemCommand(3, {}, 0.7);
    if (!result) {
        return result.error();
    }
    return {};
}

} // namespace payment
