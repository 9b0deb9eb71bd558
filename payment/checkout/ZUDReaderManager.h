#pragma once

#include "payment/AudioReaderSDK/ASCMaskedCardDictionary.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/checkout/ZUDCardReader.h"
#include "payment/checkout/ZUDReaderManagerDelegate.h"
#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// The last card the audio smart-card reader read: its encrypted data and what it shows in the
// clear. Each part only when the reader gave it.
struct ZUDReaderManagerCardData {
    std::optional<platform::Bytes> data;
    std::optional<ASCMaskedCardDictionary> infoDict;
};

// The one owner of which card reader is attached and what it is doing, and the one way to
// talk to it: requests go to the DEZ+ facade or the audio smart-card reader, chosen by the
// merchant's reader mask. Used from the main queue; every answer, delegate call and
// notification arrives there.
class ZUDReaderManager : public std::enable_shared_from_this<ZUDReaderManager> {
public:
    // What the manager talks to; the standard one holds the process's singletons.
    struct Environment {
        KLVPinPlusReader* pinPlusReader = nullptr;
        std::shared_ptr<AudioSmartCardReader> audioReader;
        platform::UserDefaults* defaults = nullptr;
        platform::NotificationCenter* notifications = nullptr;
        platform::audio::AudioSession* audioSession = nullptr;
    };
    static Environment standardEnvironment();

    static ZUDReaderManager& sharedInstance();
    // A manager of its own (tests): observes the reader-mask notification of its centre.
    static std::shared_ptr<ZUDReaderManager> create(Environment environment);
    ~ZUDReaderManager();
    ZUDReaderManager(const ZUDReaderManager&) = delete;
    ZUDReaderManager& operator=(const ZUDReaderManager&) = delete;

    // Reader type and state: the only writers.
    void setReaderType(ZUDReaderManagerReaderType type);
    void setReaderState(ZUDReaderManagerReaderState state);
    ZUDReaderManagerReaderType readerType() const { return readerType_; }
    ZUDReaderManagerReaderState readerState() const { return readerState_; }
    ZUDReaderManagerReaderType previousReaderType() const { return previousReaderType_; }
    ZUDReaderManagerReaderState previousReaderState() const { return previousReaderState_; }
    std::shared_ptr<ZUDCardReader> currentReader() const { return currentReader_; }
    std::shared_ptr<ZUDReaderManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZUDReaderManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::map<std::string, std::string> stateDictionary() const;
    std::optional<ZUDReaderManagerCardDict> sanitizedCardDict() const;
    const std::optional<ZUDReaderManagerCardData>& cardDataDictionary() const {
        return cardDataDictionary_;
    }
    // Wipes the card the manager holds: once the payment manager has taken it, on unplug and
    // at the end of a checkout.
    void clearCardDataDictionary();

    // Detection.
    void determineReaderType();
    void determineDatecs();
    void determinePinPlus();
    using RedetectCompletion = std::function<void(
        bool success, std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> information,
        std::optional<platform::Error> error)>;
    void redetectPinPlus(RedetectCompletion completion);

    // Plug, route and link events.
    void readerDidPlugIn();
    void readerDidUnplug();
    // The route-change notification, or a direct call with none: asks the route off the main
    // queue, then evaluates it on the main queue.
    void AVAudioSessionRouteChangeNotification();
    void updateReaderTypeAfterHeadsetDidChangeToPluggedIn(bool pluggedIn);
    void forceUpdateReaderTypeForHeadSetChangeToPluggedIn(bool pluggedIn);
    void readerDidDisconnect();
    void KLVReaderBluetoothNotificationDidConnect();
    void KLVReaderBluetoothNotificationDidDisconnect();
    const std::optional<bool>& lastAudioRouteState() const { return lastAudioRouteState_; }

    // Card read of the audio smart-card reader.
    void readCardFromDatecs();
    void powerOffDatecs();
    bool anyDatecsReaderIsPluggedIn() const;
    static bool isAnyDatecsReaderType(unsigned long type);
    static bool isPollingSupportedForReader(unsigned long type);

    // Merchant settings.
    void webServiceDidChangeReaderMask(const platform::Notification& notification);
    unsigned long supportedReadersMask() const { return supportedReadersMask_; }
    void setSupportedReadersMask(unsigned long mask) { supportedReadersMask_ = mask; }
    bool isPinPlusMaskSupported() const;
    bool isBluepadMaskSupported() const;
    bool isPinDeviceMaskSupported() const;
    bool isAdyenOnly() const;
    const std::optional<std::string>& currentMerchantCode() const { return currentMerchantCode_; }

    // Reader requests.
    using RequestCompletion =
        std::function<void(bool success, long code, std::optional<platform::Bytes> reply,
                           std::optional<platform::Bytes> payload)>;
    void sendRequestToReader(const std::optional<platform::Bytes>& command, double timeout,
                             RequestCompletion completion);
    using ProtectedModeCompletion =
        std::function<void(bool success, std::optional<platform::Bytes> record,
                           std::optional<std::string> serialNumber)>;
    void enterProtectedModeWithCompletionBlock(ProtectedModeCompletion completion);
    void waitForCardWithTimeout(float seconds,
                                std::function<void(bool success, int result)> completion);
    void sendDisplayText(const std::string& text, double displayTimeout,
                         std::function<void(bool success)> completion);
    using DeviceInfoCompletion =
        std::function<void(std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> information,
                           std::optional<platform::Error> error)>;
    void getDeviceInfoWithPayload(std::shared_ptr<KLVCommandPayload> payload,
                                  DeviceInfoCompletion completion);
    void shutdownReader();
    void resetReaderIfNecessary();
    using WakeCompletion = std::function<void(bool success, std::optional<platform::Error> error)>;
    void wakeReaderWithBlock(WakeCompletion block);
    void updateFirmwareWithSignature(platform::Bytes signature, platform::Bytes firmware,
                                     KLVFirmwareUpdate::UpdateBlock updateBlock,
                                     KLVFirmwareUpdate::Completion completion);
    using DatecsUpdateBlock = std::function<void(bool* stop, float progress, double secondsLeft)>;
    using DatecsUpdateCompletion =
        std::function<void(bool success, std::optional<platform::Error> error)>;
    void updateDatecsReaderWithFirmware(std::optional<platform::Bytes> firmware,
                                        DatecsUpdateBlock updateBlock,
                                        DatecsUpdateCompletion completion);

    // Configuration and saved reader.
    // The facade when the mask has a PIN device, else none.
    KLVPinPlusReader* pinplusReader() const;
    const std::optional<KLVPinPlusReaderConfiguration>& readerConfiguration();
    void setReaderConfiguration(std::optional<KLVPinPlusReaderConfiguration> configuration);
    void setupForReaderConfiguration(std::optional<KLVPinPlusReaderConfiguration> configuration);
    ZUDConnectionType connectionType();
    bool isConnectionTypeBluetooth();
    bool isConnectionTypeAudio();
    bool userHasSavedConnectionType() const;
    std::shared_ptr<ZUDCardReader> lastKnownReader() const;
    void resetSavedReaderConnection();
    std::optional<platform::Bytes> leaveProtectedModeCommandData() const;
    void setLeaveProtectedModeCommandData(const std::optional<platform::Bytes>& command);
    const std::string& readerDetectionDisplayText() const { return readerDetectionDisplayText_; }
    void setReaderDetectionDisplayText(std::string text) {
        readerDetectionDisplayText_ = std::move(text);
    }
    std::string detectionDisplayText() const;
    std::shared_ptr<platform::Bundle> bundleContainingReaderResources() const {
        return bundleContainingReaderResources_;
    }
    void setBundleContainingReaderResources(std::shared_ptr<platform::Bundle> bundle) {
        bundleContainingReaderResources_ = std::move(bundle);
    }
    // A set-up that tries configurations out: while the trial lasts the configurations set are
    // used but not saved, so the merchant's saved reader survives a set-up that is given up.
    // Ending it with `commit` saves the configuration in use; without, the saved one (or the
    // default) is set up again.
    void beginReaderConfigurationTrial();
    void endReaderConfigurationTrial(bool commit);
    bool isReaderConfigurationOnTrial() const { return configurationOnTrial_; }

    // Bluetooth LE, for the reader set-up screens.
    bool isBluetoothSupported() const;
    bool isBluetoothPoweredOn() const;
    bool isScanningForReaders() const;
    std::vector<KLVPinPlusReader::BluetoothReader> discoveredReaders() const;
    void startScanningForReadersWithMask(long mask,
                                         KLVBluetoothManager::ReadersCallback updateBlock);
    void stopScanningForReaders();
    void connectToReader(KLVPinPlusReader::BluetoothReader reader,
                         KLVBluetoothManager::ConnectCallback updateBlock);
    void disconnectReader();
    bool changeBTMode();
    KLVPinPlusReader::BluetoothReader currentBluetoothReader() const;
    bool bluetoothReaderIsConnected();
    bool bluetoothReaderIsPendingConnectionRequest();
    std::optional<std::string> bluetoothPeripheralName();

    // Audio session and microphone.
    void startAudioSession();
    void requestRecordingPermissionIfNecessary(std::function<void(bool granted)> block);
    bool didAskForMicrophoneUsage() const;
    bool didAllowMicrophoneUsage() const;
    bool didStartAudioSession() const { return didStartAudioSession_; }

private:
    explicit ZUDReaderManager(Environment environment);
    void startObservingReaderMask();

    // State of types, states and detection.
    Environment environment_;
    bool didStartAudioSession_ = false;
    std::optional<KLVPinPlusReaderConfiguration> readerConfiguration_;
    ZUDReaderManagerReaderType readerType_ = ZUDReaderManagerReaderTypeUnknown;
    ZUDReaderManagerReaderState readerState_ = ZUDReaderManagerReaderStateUnknown;
    std::shared_ptr<ZUDCardReader> currentReader_;
    std::weak_ptr<ZUDReaderManagerDelegate> delegate_;
    unsigned long supportedReadersMask_ = 0;
    std::string readerDetectionDisplayText_;
    std::shared_ptr<platform::Bundle> bundleContainingReaderResources_;
    ZUDReaderManagerReaderType previousReaderType_ = ZUDReaderManagerReaderTypeUnknown;
    ZUDReaderManagerReaderState previousReaderState_ = ZUDReaderManagerReaderStateUnknown;
    std::optional<bool> lastAudioRouteState_;
    std::optional<ZUDReaderManagerCardData> cardDataDictionary_;
    std::optional<std::string> currentMerchantCode_;
    platform::NotificationCenter::ObserverId readerMaskObserver_ = 0;
    void sendComParametersIfNeeded(std::function<void(std::optional<platform::Error>)> next);
    void askDeviceInfoForRedetection(bool firstAttempt, DeviceInfoCompletion done);
    void leaveProtectedMode(const std::optional<platform::Bytes>& stored,
                            std::function<void()> then);
    void finishRedetection(bool bluetooth,
                           std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> information,
                           std::optional<platform::Error> error,
                           const RedetectCompletion& completion);

    // State of the configuration, Bluetooth and audio session.
    platform::NotificationCenter::ObserverId bluetoothConnectObserver_ = 0;
    platform::NotificationCenter::ObserverId bluetoothDisconnectObserver_ = 0;
    std::optional<uint64_t> routeObserver_;
    std::shared_ptr<AudioSmartCardReaderDelegate> audioReaderDelegate_;
    KLVPinPlusReaderConfiguration defaultReaderConfiguration() const;
    std::shared_ptr<ZUDCardReader> savedCardReader() const;
    void observeBluetoothLinks();
    void attachAudioReaders();
    void observeAudioRoute();
    // The peripheral or accessory the facade should wake; empty when the transport has none.
    std::string wakeIdentifier();
    bool configurationOnTrial_ = false;
};

} // namespace payment
