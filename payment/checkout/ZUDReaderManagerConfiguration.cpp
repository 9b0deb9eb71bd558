/*
 * Decides which reader configuration is in force and keeps its copies in step. The getter fills a
 * cache from the merchant's saved reader or from a default, and the setter updates the cache, the
 * facade and the current reader together, then saves the reader unless a trial is running. Setup
 * builds on the setter by adding link observers or starting the audio session for the chosen
 * transport. The connection queries go through the getter, so asking a question can fill the
 * cache. The stored protected-mode command and the detection text are kept apart from this.
 */
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/ZUDReaderDefaults.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "platform/foundation/Base64.h"

namespace payment {

namespace {

constexpr float kDefaultRecvFrequency = 3150.0f;
constexpr int64_t kDefaultSendDivider = 8;
constexpr size_t kMaxDetectionTextLength = 100;
constexpr const char* kDefaultDetectionText = "\nReady to\nprocess payment";

// The stored command is kept tagged, so that a value of any other kind reads as no command.
constexpr const char* kStoredBytesType = "bytes";

// Text lengths are counted as the platform's strings count them, in UTF-16 units.
size_t utf16Units(const std::string& text) {
    size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes have the form 10xxxxxx and are skipped, so each character counts
        // once, at its lead byte. A lead byte of 0xF0 or more starts a character outside the basic
        // plane, which takes two UTF-16 units. The bytes C3 A9 count as 1 and F0 9F 98 80 as 2.
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

bool isAudioTransport(int64_t transport) {
    return transport == KLVTransportTypeAudioSonavex || transport == KLVTransportTypeAudioPPCom;
}

} // namespace

KLVPinPlusReader* ZUDReaderManager::pinplusReader() const {
    // The manager's other methods use this null to learn that the mask rules the facade out, so
    // they should go through here and not read environment_.pinPlusReader directly.
    return isPinDeviceMaskSupported() ? environment_.pinPlusReader : nullptr;
}

KLVPinPlusReaderConfiguration ZUDReaderManager::defaultReaderConfiguration() const {
    KLVPinPlusReaderConfiguration configuration;
    // Either condition is enough, so the Bluepad mask selects Bluetooth even where
    // isBluetoothSupported() is false. The audio settings below are filled in only for the audio
    // fallback.
    if ((supportedReadersMask_ & ZUDReaderMaskBluepad) != 0 || isBluetoothSupported()) {
        configuration.setTransportType(KLVTransportTypeBluetooth);
        return configuration;
    }
    configuration.setTransportType(KLVTransportTypeAudioPPCom);
    configuration.setRecvFrequency(kDefaultRecvFrequency);
    configuration.setSendDivider(kDefaultSendDivider);
    return configuration;
}

std::shared_ptr<ZUDCardReader> ZUDReaderManager::savedCardReader() const {
    if (!environment_.defaults) {
        return nullptr;
    }
    return ZUDReaderDefaults::savedCardReaderForMerchantCode(
        *environment_.defaults, currentMerchantCode_, supportedReadersMask_);
}

// After this call the cache holds a value: a saved reader without a configuration falls through to
// the default. The result is a reference to the cached member, so later changes to the
// configuration show through it.
const std::optional<KLVPinPlusReaderConfiguration>& ZUDReaderManager::readerConfiguration() {
    if (readerConfiguration_) {
        return readerConfiguration_;
    }
    if (userHasSavedConnectionType()) {
        if (const auto saved = savedCardReader()) {
            readerConfiguration_ = saved->readerConfiguration();
        }
    }
    if (!readerConfiguration_) {
        readerConfiguration_ = defaultReaderConfiguration();
    }
    // Reached only when the cache has just been filled, so the facade gets the configuration at
    // first use and later changes come through the setter.
    if (auto* facade = pinplusReader()) {
        facade->setReaderConfiguration(readerConfiguration_);
    }
    return readerConfiguration_;
}

void ZUDReaderManager::setReaderConfiguration(
    std::optional<KLVPinPlusReaderConfiguration> configuration) {
    // A current reader must exist before the last assignment below dereferences it. The saved
    // reader is taken up if there is one, so the save writes it back rather than a blank reader.
    if (!currentReader_) {
        auto reader = savedCardReader();
        if (reader) {
            reader->setReaderConfiguration(std::nullopt);
        } else {
            reader = ZUDCardReader::cardReaderPinPlusWithDeviceInfo(nullptr, std::nullopt);
        }
        currentReader_ = std::move(reader);
    }
    // The argument is copied here and into the facade, and moved into the current reader last.
    // Moving it earlier would leave the later users with an emptied value.
    readerConfiguration_ = configuration;
    if (auto* facade = pinplusReader()) {
        facade->setReaderConfiguration(configuration);
    }
    currentReader_->setReaderConfiguration(std::move(configuration));
    // A reader saved under no merchant would be handed to whoever logs in next.
    if (currentMerchantCode_ && environment_.defaults && !configurationOnTrial_) {
        ZUDReaderDefaults::saveCardReader(*environment_.defaults, currentReader_,
                                          currentMerchantCode_, supportedReadersMask_);
    }
}

void ZUDReaderManager::setupForReaderConfiguration(
    std::optional<KLVPinPlusReaderConfiguration> configuration) {
    // Read before the setter replaces the configuration, because the step below must tell a switch
    // to audio from a repeated audio setup.
    const bool wasAudio = isConnectionTypeAudio();
    setReaderConfiguration(configuration);
    if (isConnectionTypeBluetooth()) {
        // Observers are in place before the connection attempt, so its notification is not missed.
        observeBluetoothLinks();
        const auto saved = configuration ? configuration->bluetoothReader() : nullptr;
        if (saved && saved->readerWake() == KLVBluetoothReaderWakeUnsupported) {
            // The pointer needs no check: a Bluetooth connection type implies
            // isBluetoothSupported(), which implies a facade.
            pinplusReader()->connectToRetrievedReader(saved);
        }
    }
    // Requires an earlier microphone request, so choosing an audio reader does not by itself
    // trigger the first one.
    if (isConnectionTypeAudio() && didAskForMicrophoneUsage()) {
        if (!wasAudio) {
            auto* facade = pinplusReader();
            forceUpdateReaderTypeForHeadSetChangeToPluggedIn(facade &&
                                                             facade->hasValidAudioRoute());
        }
        startAudioSession();
    }
}

// Each link notification is observed once, however often the configuration is set up.
void ZUDReaderManager::observeBluetoothLinks() {
    if (!environment_.notifications) {
        return;
    }
    auto& center = *environment_.notifications;
    center.removeObserver(bluetoothConnectObserver_);
    center.removeObserver(bluetoothDisconnectObserver_);
    std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    bluetoothConnectObserver_ = center.addObserver(
        payment::KLVReaderBluetoothNotificationDidConnect, [weak](const platform::Notification&) {
            if (const auto self = weak.lock()) {
                self->KLVReaderBluetoothNotificationDidConnect();
            }
        });
    bluetoothDisconnectObserver_ =
        center.addObserver(payment::KLVReaderBluetoothNotificationDidDisconnect,
                           [weak](const platform::Notification&) {
                               if (const auto self = weak.lock()) {
                                   self->KLVReaderBluetoothNotificationDidDisconnect();
                               }
                           });
}

ZUDConnectionType ZUDReaderManager::connectionType() {
    // Without the mask or Bluetooth support the answer is audio whatever the configuration says.
    // Otherwise a transport of None counts as Bluetooth.
    if (!isPinDeviceMaskSupported() || !isBluetoothSupported()) {
        return ZUDConnectionTypeAudio;
    }
    const auto& configuration = readerConfiguration();
    const int64_t transport = configuration ? configuration->transportType() : KLVTransportTypeNone;
    const bool bluetooth = transport == KLVTransportTypeBluetooth ||
                           transport == KLVTransportTypeBluetoothClassic ||
                           transport == KLVTransportTypeNone;
    return bluetooth ? ZUDConnectionTypeBluetooth : ZUDConnectionTypeAudio;
}

bool ZUDReaderManager::isConnectionTypeBluetooth() {
    return connectionType() == ZUDConnectionTypeBluetooth;
}

bool ZUDReaderManager::isConnectionTypeAudio() {
    // Looks at the transport alone, so it is not the opposite of isConnectionTypeBluetooth(). With
    // a Bluetooth transport where Bluetooth is unsupported, both are false.
    const auto& configuration = readerConfiguration();
    return configuration && isAudioTransport(configuration->transportType());
}

bool ZUDReaderManager::userHasSavedConnectionType() const {
    return environment_.defaults &&
           ZUDReaderDefaults::userHasSavedConnectionTypeForMerchantCode(
               *environment_.defaults, currentMerchantCode_, supportedReadersMask_);
}

std::shared_ptr<ZUDCardReader> ZUDReaderManager::lastKnownReader() const {
    // The saved reader is returned without becoming the current one, so this query leaves the
    // manager's state alone.
    if (isPinDeviceMaskSupported() && !currentReader_) {
        return savedCardReader();
    }
    return currentReader_;
}

void ZUDReaderManager::beginReaderConfigurationTrial() {
    // While this is set, new configurations still reach the cache, the facade and the current
    // reader, but are not saved.
    configurationOnTrial_ = true;
}

void ZUDReaderManager::endReaderConfigurationTrial(bool commit) {
    if (!configurationOnTrial_) {
        return;
    }
    // Cleared before either outcome, because the setter would otherwise skip the save that a
    // commit depends on.
    configurationOnTrial_ = false;
    if (commit) {
        setReaderConfiguration(readerConfiguration_);
        return;
    }
    // The saved reader, or else the default, comes back as it was stored; a reader found during
    // the trial is not the merchant's.
    readerConfiguration_.reset();
    if (!userHasSavedConnectionType()) {
        // Called for its side effect: it rebuilds the configuration and hands it to the facade.
        readerConfiguration();
        return;
    }
    // Dropped so that the setter loads the saved reader again instead of changing the one used in
    // the trial.
    currentReader_.reset();
    setupForReaderConfiguration(readerConfiguration());
}

void ZUDReaderManager::resetSavedReaderConnection() {
    // The setter may save the reader, so it runs before the stored connection type is reset; the
    // reset then has the last word. The cache is left empty, and the next getter call refills it.
    setReaderConfiguration(std::nullopt);
    if (currentMerchantCode_ && environment_.defaults) {
        ZUDReaderDefaults::resetSavedConnectionTypeForMerchantCode(
            *environment_.defaults, *currentMerchantCode_, supportedReadersMask_);
    }
    disconnectReader();
}

// The command may hold protected bytes of the gateway's session: it is stored, never logged.
std::optional<platform::Bytes> ZUDReaderManager::leaveProtectedModeCommandData() const {
    if (!environment_.defaults) {
        return std::nullopt;
    }
    const auto stored =
        environment_.defaults->objectForKey(kZUDReaderManagerDefaultsDictLeaveProtectedMode);
    if (!stored || !stored->is_object()) {
        return std::nullopt;
    }
    const auto type = stored->find("type");
    const auto value = stored->find("value");
    // The order matters: both keys must exist before they are dereferenced, and get_ref needs a
    // string. The expected form for the bytes 01 02 03 is type "bytes" with value "AQID".
    if (type == stored->end() || value == stored->end() || !type->is_string() ||
        type->get_ref<const std::string&>() != kStoredBytesType || !value->is_string()) {
        return std::nullopt;
    }
    return platform::base64Decode(value->get_ref<const std::string&>());
}

void ZUDReaderManager::setLeaveProtectedModeCommandData(
    const std::optional<platform::Bytes>& command) {
    if (!environment_.defaults) {
        return;
    }
    auto& defaults = *environment_.defaults;
    // An absent command removes the key, so the getter then reports no command.
    if (command) {
        defaults.setObject(
            {{"type", kStoredBytesType}, {"value", platform::base64Encode(*command)}},
            kZUDReaderManagerDefaultsDictLeaveProtectedMode);
    } else {
        defaults.removeObjectForKey(kZUDReaderManagerDefaultsDictLeaveProtectedMode);
    }
    defaults.synchronize();
}

std::string ZUDReaderManager::detectionDisplayText() const {
    const auto length = utf16Units(readerDetectionDisplayText_);
    // Both limits are inclusive: 1 and 100 units keep the custom text, while 0 or 101 gives the
    // default. Fifty emoji of two units each still fit.
    if (length >= 1 && length <= kMaxDetectionTextLength) {
        return readerDetectionDisplayText_;
    }
    return kDefaultDetectionText;
}

} // namespace payment
