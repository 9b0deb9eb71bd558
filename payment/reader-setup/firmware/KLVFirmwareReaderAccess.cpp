/*
 * Passes the firmware flow's calls on to a reader manager and holds the one access object that the
 * process uses. The object sits in a function-local static, is made over the shared manager when
 * first asked for, and can be replaced at run time. Callers reach it through the shared accessor,
 * so a replacement takes effect from their next call on.
 */
#include "payment/reader-setup/firmware/KLVFirmwareReaderAccess.h"

namespace payment {
namespace {

// Keeps no state of its own, so each answer is the manager's at the time of the call.
class ReaderManagerAccess final : public KLVFirmwareReaderAccess {
public:
    // Only a reference is kept: the manager must outlive this object.
    explicit ReaderManagerAccess(ZUDReaderManager& manager) : manager_(manager) {}

    unsigned long supportedReadersMask() override { return manager_.supportedReadersMask(); }
    ZUDReaderManagerReaderState readerState() override { return manager_.readerState(); }
    std::shared_ptr<ZUDCardReader> currentReader() override { return manager_.currentReader(); }
    std::shared_ptr<ZUDCardReader> lastKnownReader() override { return manager_.lastKnownReader(); }
    ZUDConnectionType connectionType() override { return manager_.connectionType(); }
    bool isBluetoothSupported() override { return manager_.isBluetoothSupported(); }
    bool userHasSavedConnectionType() override { return manager_.userHasSavedConnectionType(); }
    bool bluetoothReaderIsConnected() override { return manager_.bluetoothReaderIsConnected(); }
    bool bluetoothReaderIsPendingConnectionRequest() override {
        return manager_.bluetoothReaderIsPendingConnectionRequest();
    }
    bool anyDatecsReaderIsPluggedIn() override { return manager_.anyDatecsReaderIsPluggedIn(); }
    void startAudioSession() override { manager_.startAudioSession(); }
    void redetectPinPlus(ZUDReaderManager::RedetectCompletion completion) override {
        manager_.redetectPinPlus(std::move(completion));
    }
    void updateFirmwareWithSignature(platform::Bytes signature, platform::Bytes firmware,
                                     KLVFirmwareUpdate::UpdateBlock updateBlock,
                                     KLVFirmwareUpdate::Completion completion) override {
        manager_.updateFirmwareWithSignature(std::move(signature), std::move(firmware),
                                             std::move(updateBlock), std::move(completion));
    }
    void
    updateDatecsReaderWithFirmware(std::optional<platform::Bytes> firmware,
                                   ZUDReaderManager::DatecsUpdateBlock updateBlock,
                                   ZUDReaderManager::DatecsUpdateCompletion completion) override {
        manager_.updateDatecsReaderWithFirmware(std::move(firmware), std::move(updateBlock),
                                                std::move(completion));
    }
    std::optional<KLVPinPlusReaderConfiguration> readerConfiguration() override {
        return manager_.readerConfiguration();
    }
    void setupForReaderConfiguration(KLVPinPlusReaderConfiguration configuration) override {
        manager_.setupForReaderConfiguration(std::move(configuration));
    }
    Json takeConnectionQualityIndicators() override {
        // The manager may have no such reader; an empty object then stands for "no statistics", so
        // callers need no null check.
        KLVPinPlusReader* reader = manager_.pinplusReader();
        return reader ? reader->getAndResetConnectionQualityIndicatorDict() : Json::object();
    }

private:
    ZUDReaderManager& manager_;
};

// Being a local static, the pointer is set up on first use, whatever the order in which other
// statics are initialised. It starts out null.
std::shared_ptr<KLVFirmwareReaderAccess>& installed() {
    static std::shared_ptr<KLVFirmwareReaderAccess> access;
    return access;
}

} // namespace

std::shared_ptr<KLVFirmwareReaderAccess> readerManagerAccess(ZUDReaderManager& manager) {
    return std::make_shared<ReaderManagerAccess>(manager);
}

// The reference lasts only while the object stays installed. Fetch it again for each use rather
// than storing it, since setShared may release the object behind it.
KLVFirmwareReaderAccess& KLVFirmwareReaderAccess::shared() {
    if (!installed()) {
        installed() = readerManagerAccess(ZUDReaderManager::sharedInstance());
    }
    return *installed();
}

// Passing null brings the standard access back: the next call of shared() finds nothing installed
// and makes a new one.
void KLVFirmwareReaderAccess::setShared(std::shared_ptr<KLVFirmwareReaderAccess> access) {
    installed() = std::move(access);
}

} // namespace payment
