/*
 * Reads the reader's identity, serial number and battery state, and wraps a few maintenance
 * commands. getDeviceInfo fills the cached deviceInfo_ step by step; the three completion calls
 * run it in the background and then answer from that cache, guarded by stateMutex_. The
 * maintenance calls go straight to systemCommand.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/ASCTrace.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"

namespace payment {

namespace {

// Drops the reply's bytes and keeps only whether the command succeeded, or its error.
platform::Result<void> done(const platform::Result<platform::Bytes>& result) {
    if (!result) {
        return result.error();
    }
    return {};
}

} // namespace

// Works on a local copy and holds the lock only while copying in or out, never during a command.
// Each finished step is stored at once, so a later failure does not lose it, and the next call
// skips an identity or serial that is already known.
platform::Result<ASCDeviceInfo> AudioSmartCardReader::getDeviceInfo() {
    ASCDeviceInfo info;
    bool isNew = false;
    {
        std::lock_guard lock(stateMutex_);
        isNew = !deviceInfo_;
        info = deviceInfo_.value_or(ASCDeviceInfo{});
    }
    auto keep = [&] {
        std::lock_guard lock(stateMutex_);
        deviceInfo_ = info;
    };
    keep();
    if (!info.ident) {
        PREFIX_LOG("getIdent");
        auto reply = systemCommand(1, {}, 0.7);
        if (!reply) {
            return reply.error();
        }
        // An identification that cannot be read counts as a communication error, and it returns
        // before keep(), so the cache does not take it over.
        if (!info.setIdentification(*reply)) {
            return PREFIX_makeError(ASCStatus_STATUS_COMMUNICATION_ERROR,
                                    NSStringFromASCStatus(ASCStatus_STATUS_COMMUNICATION_ERROR));
        }
        keep();
    }
    if (!info.serialNumber) {
        PREFIX_LOG("getSerialNumber");
        auto reply = systemCommand(9, {}, 0.7);
        if (!reply) {
            return reply.error();
        }
        info.setSerialNumber(*reply);
        keep();
    }
    // isNew was taken before the first keep(), which sets deviceInfo_; testing deviceInfo_ here
    // would find it already filled.
    if (isNew) {
        PREFIX_LOG("getBattery");
        auto reply = systemCommand(4, {}, 0.7);
        if (!reply) {
            return reply.error();
        }
        batteryVoltage_ = info.setBattery(*reply);
        keep();
    }
    return info;
}

void AudioSmartCardReader::getIdentifierAndVersionWithCompletionBlock(
    std::function<void(int64_t, std::optional<std::string>, int)> completion) {
    inBackground([this, completion]() -> std::function<void()> {
        auto info = getDeviceInfo();
        if (!completion) {
            return {};
        }
        int64_t status = info.ok() ? 100 : info.error().code;
        // The lock lasts until the copy is captured. The returned function uses only that copy, so
        // the completion runs without the lock.
        std::lock_guard lock(stateMutex_);
        auto cached = deviceInfo_.value_or(ASCDeviceInfo{});
        return [completion, status, cached] {
            completion(status, cached.ident, cached.firmwareVersion);
        };
    });
}

void AudioSmartCardReader::getSerialNumberWithCompletionBlock(
    std::function<void(int64_t, std::optional<std::string>)> completion) {
    inBackground([this, completion]() -> std::function<void()> {
        auto info = getDeviceInfo();
        if (!completion) {
            return {};
        }
        // The status covers the whole of getDeviceInfo, not just the serial: if the battery read
        // fails after the serial was stored, the completion gets that serial beside the error
        // code.
        int64_t status = info.ok() ? 100 : info.error().code;
        std::lock_guard lock(stateMutex_);
        auto cached = deviceInfo_.value_or(ASCDeviceInfo{});
        return [completion, status, cached] {
            completion(status, cached.serialNumber);
        };
    });
}

void AudioSmartCardReader::getBatteryInfoWithCompletionBlock(
    std::function<void(int64_t, float, int)> completion) {
    inBackground([this, completion]() -> std::function<void()> {
        auto info = getDeviceInfo();
        if (!completion) {
            return {};
        }
        int64_t status = info.ok() ? 100 : info.error().code;
        std::lock_guard lock(stateMutex_);
        // With nothing cached, the battery values passed on are those of a default ASCDeviceInfo,
        // so the status has to be read first.
        auto cached = deviceInfo_.value_or(ASCDeviceInfo{});
        return [completion, status, cached] {
            completion(status, cached.batteryCapacity, cached.batteryChargingState);
        };
    });
}

platform::Result<void>
AudioSmartCardReader::setSerialNumberPrivate(const std::string& serialNumber) {
    return done(systemCommand(8, platform::bytesOf(serialNumber), 2.0));
}

platform::Result<void> AudioSmartCardReader::test() {
    platform::Bytes pattern(300);
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The pattern counts up and wraps after 255: byte 256 is 0 again and the last one, byte
        // 299, is 43.
        pattern[i] = static_cast<uint8_t>(i % 256);
    }
    return done(systemCommand(0xFF, pattern, 3.0, 3.0));
}

platform::Result<platform::Bytes> AudioSmartCardReader::getCounters() {
    // Reading and resetting share command 0xAA; the single data byte decides, 0x01 here and 0x00
    // in resetCounters.
    return systemCommand(0xAA, {0x01}, 0.7);
}

platform::Result<void> AudioSmartCardReader::resetCounters() {
    return done(systemCommand(0xAA, {0x00}, 0.7));
}

} // namespace payment
