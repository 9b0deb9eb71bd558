/*
 * Plays the card reader for the screen tests without any transport. State queries return plain
 * fields that a test sets beforehand, while detections and firmware transfers are stored with
 * their callbacks and stay open until the test calls them. That lets a test hold the screen at a
 * chosen point, such as a reader restart, and check it there. Detections are removed when
 * answered; transfers stay in the list as a record of what was sent.
 */
#pragma once

#include "payment/reader-setup/firmware/KLVFirmwareReaderAccess.h"

#include <memory>
#include <vector>

namespace payment::test {

// A card reader whose answers the test gives: detections and firmware transfers wait until the
// test answers them, in order.
class ScriptedReader : public KLVFirmwareReaderAccess {
public:
    // One firmware send as the screen requested it. A test calls update to report progress and
    // reads its stop flag to see whether the screen wants to abort, then calls completion to end
    // the transfer.
    struct Transfer {
        platform::Bytes signature;
        platform::Bytes firmware;
        KLVFirmwareUpdate::UpdateBlock update;
        KLVFirmwareUpdate::Completion completion;
    };

    unsigned long mask = 1;
    ZUDReaderManagerReaderState state = ZUDReaderManagerReaderStatePluggedIn;
    // Returned as both the current and the last known reader, so a change a test makes to this
    // object shows through either query.
    std::shared_ptr<ZUDCardReader> reader = dezReader();
    ZUDConnectionType connection = ZUDConnectionTypeAudio;
    bool bluetoothSupported = true;
    bool savedConnection = false;
    bool bluetoothConnected = true;
    std::vector<ZUDReaderManager::RedetectCompletion> detections;
    std::vector<Transfer> transfers;

    static std::shared_ptr<ZUDCardReader> dezReader() {
        auto reader = std::make_shared<ZUDCardReader>();
        reader->setFirmwareIdentifier("pinplus");
        reader->setFirmwareVersion(0x01020300);
        reader->setFormattedFirmwareVersion("1.2.3.0");
        reader->setSerialNumber("SN-0042");
        reader->setType(ZUDReaderManagerReaderTypePinPlus);
        return reader;
    }

    // Answers the oldest detection still waiting.
    void answerDetection(bool found) {
        // A detection must be waiting. It is taken out of the list before its callback runs,
        // because the callback may ask for another detection, which would append to the same list.
        auto completion = detections.front();
        detections.erase(detections.begin());
        completion(found, nullptr, std::nullopt);
    }

    unsigned long supportedReadersMask() override { return mask; }
    ZUDReaderManagerReaderState readerState() override { return state; }
    std::shared_ptr<ZUDCardReader> currentReader() override { return reader; }
    std::shared_ptr<ZUDCardReader> lastKnownReader() override { return reader; }
    ZUDConnectionType connectionType() override { return connection; }
    bool isBluetoothSupported() override { return bluetoothSupported; }
    bool userHasSavedConnectionType() override { return savedConnection; }
    bool bluetoothReaderIsConnected() override { return bluetoothConnected; }
    bool bluetoothReaderIsPendingConnectionRequest() override { return false; }
    bool anyDatecsReaderIsPluggedIn() override { return false; }
    void startAudioSession() override {}
    void redetectPinPlus(ZUDReaderManager::RedetectCompletion completion) override {
        detections.push_back(std::move(completion));
    }
    void updateFirmwareWithSignature(platform::Bytes signature, platform::Bytes firmware,
                                     KLVFirmwareUpdate::UpdateBlock update,
                                     KLVFirmwareUpdate::Completion completion) override {
        // Nothing is answered here, so the screen stays in its updating state until the test calls
        // the stored completion.
        transfers.push_back(
            {std::move(signature), std::move(firmware), std::move(update), std::move(completion)});
    }
    void updateDatecsReaderWithFirmware(std::optional<platform::Bytes>,
                                        ZUDReaderManager::DatecsUpdateBlock,
                                        ZUDReaderManager::DatecsUpdateCompletion) override {}
    std::optional<KLVPinPlusReaderConfiguration> readerConfiguration() override {
        return std::nullopt;
    }
    void setupForReaderConfiguration(KLVPinPlusReaderConfiguration) override {}
    Json takeConnectionQualityIndicators() override { return Json{{"total", 1}}; }
};

} // namespace payment::test
