/*
 * Runs a barcode scan: a start command goes to the reader, a background loop polls for data, and
 * the first code that arrives is passed to the delegate on the main queue and ends the scan. Two
 * flags under barcodeMutex_ link callers to the loop: barcodeScanning_ says a scan is wanted,
 * barcodeLoopRunning_ that a loop is there to serve it. Stopping clears the first flag, which the
 * loop checks before each poll.
 */
#include "payment/AudioReaderSDK/ASCBarcodeNotify.h"
#include "payment/AudioReaderSDK/ASCBarcodeTypes.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/ASCTrace.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/dispatch/MainQueue.h"

namespace payment {

namespace {

enum : int {
    BarStart = 0x01,
    BarStop = 0x02,
    BarGetData = 0x03,
};

constexpr int kBarcodeType = 5;
constexpr double kEngineTimeout = 0.7;
constexpr double kEngineAckTimeout = 1.5;
// A poll waits for a scan as long as the reader lets it.
constexpr double kPollTimeout = 3000.0;
// The reader answers a poll with no data at once; the pause leaves the command lock to other
// commands between polls, which would otherwise hardly ever get it.
constexpr double kNoDataPause = 0.05;

} // namespace

platform::Result<void> AudioSmartCardReader::barStartScan() {
    PREFIX_LOG("barStartScan");
    auto started = command(kBarcodeType, BarStart, {}, kEngineTimeout, kEngineAckTimeout, false);
    // The command above counts as attempt 1, so kBarcodeStartAttempts is the total sent, not the
    // number of repeats. Any other error ends the retries at once.
    for (int attempt = 1; !started && started.error().code == ASCStatus_STATUS_CARD_NOT_ENABLED &&
                          attempt < kBarcodeStartAttempts;
         ++attempt) {
        started = command(kBarcodeType, BarStart, {}, kEngineTimeout, kEngineAckTimeout, false);
    }
    if (!started) {
        return started.error();
    }
    std::lock_guard lock(barcodeMutex_);
    if (barcodeScanning_) {
        return {};
    }
    barcodeScanning_ = true;
    // After a quick stop and start the old loop may still be inside a poll. It then finds the scan
    // wanted again and carries on, so a second loop must not be started.
    if (!barcodeLoopRunning_) {
        barcodeLoopRunning_ = true;
        barcodeLoop_.start([weak = weak_from_this()] { barcodeScanLoop(weak); });
    }
    return {};
}

platform::Result<void> AudioSmartCardReader::barStopScan() {
    PREFIX_LOG("barStopScan");
    {
        // Cleared before the command goes out, so the loop ends even if the reader fails to answer
        // the stop.
        std::lock_guard lock(barcodeMutex_);
        barcodeScanning_ = false;
    }
    auto stopped = command(kBarcodeType, BarStop, {}, kEngineTimeout, kEngineAckTimeout, false);
    if (!stopped) {
        return stopped.error();
    }
    return {};
}

platform::Result<platform::Bytes> AudioSmartCardReader::barGetData() {
    return command(kBarcodeType, BarGetData, {}, kPollTimeout, kPollTimeout, false);
}

std::string AudioSmartCardReader::barcodeType2Text(int type) {
    return PREFIX_barcodeType2Text(type, 0);
}

bool AudioSmartCardReader::isBarcodeScanLoopRunning() const {
    std::lock_guard lock(barcodeMutex_);
    return barcodeLoopRunning_;
}

void AudioSmartCardReader::barcodeScanLoop(const std::weak_ptr<AudioSmartCardReader>& weak) {
    // The strong reference lasts for one step, so the reader can be destroyed between polls, and
    // the failed lock then ends the loop.
    while (auto self = weak.lock()) {
        if (!self->barcodeScanStep()) {
            return;
        }
    }
}

bool AudioSmartCardReader::barcodeScanStep() {
    if (!barcodeScanWanted()) {
        return false;
    }
    auto reply = barGetData();
    if (reply) {
        if (auto listener = delegate()) {
            platform::mainQueue().async([listener, code = std::move(*reply)] {
                PREFIX_notifyBarcode({listener}, code, kBarcodeNormalTypes, 1);
            });
        }
        endBarcodeScan();
        return false;
    }
    if (reply.error().code != ASCStatus_STATUS_NO_DATA) {
        endBarcodeScan();
        return false;
    }
    sleepFor(platform::seconds(kNoDataPause));
    return true;
}

bool AudioSmartCardReader::barcodeScanWanted() {
    std::lock_guard lock(barcodeMutex_);
    // Both flags are settled under one lock, so a later barStartScan sees that this loop is ending
    // and starts a new one.
    barcodeLoopRunning_ = barcodeScanning_;
    return barcodeScanning_;
}

void AudioSmartCardReader::endBarcodeScan() {
    std::lock_guard lock(barcodeMutex_);
    barcodeScanning_ = false;
    barcodeLoopRunning_ = false;
}

} // namespace payment
