#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVFirmwareUpdate.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderConfiguration.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderQualityIndicatorManager.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "platform/audio/AudioSession.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

// The one way into the DEZ+ reader stack: commands, link reset and wake-up, the transport
// chosen by a configuration, link-quality statistics and firmware updates. It keeps almost
// nothing itself and forwards to the link layer.
class KLVPinPlusReader {
public:
    using Completion = KLVCommandManager::Completion;

    static KLVPinPlusReader& sharedInstance();
    // A facade of its own over the given link and statistics (tests, tools). Like the shared
    // one, it starts with no transport.
    static std::unique_ptr<KLVPinPlusReader>
    create(std::shared_ptr<KLVCommandManager> link,
           std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics,
           platform::audio::AudioSession* audioSession = nullptr);

    // Percent; a battery state below it counts as low.
    static constexpr double batteryLevelWarning() { return 75.0; }

    void sendCommandWithPayload(std::shared_ptr<KLVCommandPayload> payload, double timeout,
                                Completion completion);
    void sendCommandWithData(const platform::Bytes& data, double timeout, Completion completion);
    // The pending command fails with 21.
    void resetReader();
    void setBundleContainingReaderResources(std::shared_ptr<platform::Bundle> bundle);
    // The peripheral identifier for Bluetooth LE, the accessory's serial number for an
    // accessory; other transports ignore it.
    void wakeReader(const std::string& identifier, KLVCommandManager::WakeCallback callback);

    std::optional<KLVPinPlusReaderConfiguration> readerConfiguration() const;
    // The pending command fails with 21 on the old transport, then the configuration's
    // transport takes over; no configuration selects no transport.
    void setReaderConfiguration(std::optional<KLVPinPlusReaderConfiguration> configuration);
    void setUnsolicitedMessageCallback(KLVCommandManager::UnsolicitedMessageCallback callback);
    void setIncreasesSeqCounter(bool increases);

    // {"reader_configuration", "connection_type", "events", "total"} of the configuration in
    // use; the events are cleared.
    Json getAndResetConnectionQualityIndicatorDict();

    // The audio jack holds a headset (headphones out, and a headset microphone or no input
    // list); the session is put into play-and-record and activated on the way.
    bool hasValidAudioRoute();
    bool hasValidAudioRouteBeforeiOS6() const { return hasValidAudioRouteBeforeiOS6_; }
    void setHasValidAudioRouteBeforeiOS6(bool valid) { hasValidAudioRouteBeforeiOS6_ = valid; }

    // Bluetooth LE readers, through the shared Bluetooth LE transport.
    using BluetoothReader = KLVBluetoothManager::Reader;
    // Not when the radio is unsupported or the app may not use it.
    bool isBluetoothSupported() const;
    bool isBluetoothPoweredOn() const;
    static bool isBluetoothSupportedInState(platform::bluetooth::PowerState state);
    static bool isBluetoothPoweredOnInState(platform::bluetooth::PowerState state);
    bool hasValidReaderConnection() const;
    void startScanningForReadersWithMask(unsigned mask,
                                         KLVBluetoothManager::ReadersCallback updateBlock);
    void stopScanningForReaders();
    bool isScanningForReaders() const;
    std::vector<BluetoothReader> discoveredReaders() const;
    void connectToReader(BluetoothReader reader, KLVBluetoothManager::ConnectCallback updateBlock);
    bool connectToRetrievedReader(BluetoothReader reader);
    void disconnectFromReader();
    bool changeBTMode();
    BluetoothReader currentBluetoothReader() const;

    // An empty signature or image counts as missing (error 160).
    void updateFirmwareWithSignature(platform::Bytes signature, platform::Bytes firmware,
                                     KLVFirmwareUpdate::UpdateBlock updateBlock,
                                     KLVFirmwareUpdate::Completion completion);
    // How a firmware update keeps the screen on while it runs; none by default.
    void setIdleTimerSwitch(KLVFirmwareUpdate::IdleTimerSwitch idleTimer);

private:
    KLVPinPlusReader(std::shared_ptr<KLVCommandManager> link,
                     std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics,
                     platform::audio::AudioSession* audioSession);

    std::shared_ptr<KLVCommandManager> link_;
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics_;
    // None: the process's session, made only when the route is asked for.
    platform::audio::AudioSession* audioSession_;
    std::atomic<bool> hasValidAudioRouteBeforeiOS6_{true};

    mutable std::mutex mutex_;
    std::optional<KLVPinPlusReaderConfiguration> configuration_;
    KLVFirmwareUpdate::IdleTimerSwitch idleTimer_;
};

} // namespace payment
