#pragma once

#include "payment/checkout/ZUDReaderManager.h"

#include <memory>

namespace payment {

// What firmware updates and reader set-up use of the reader manager and the DEZ+ facade, in
// one place, so that a flow can be driven by a scripted reader in tests. The standard one
// forwards to the process's reader manager.
class KLVFirmwareReaderAccess {
public:
    virtual ~KLVFirmwareReaderAccess() = default;

    virtual unsigned long supportedReadersMask() = 0;
    virtual ZUDReaderManagerReaderState readerState() = 0;
    virtual std::shared_ptr<ZUDCardReader> currentReader() = 0;
    virtual std::shared_ptr<ZUDCardReader> lastKnownReader() = 0;
    virtual ZUDConnectionType connectionType() = 0;
    virtual bool isBluetoothSupported() = 0;
    virtual bool userHasSavedConnectionType() = 0;
    virtual bool bluetoothReaderIsConnected() = 0;
    virtual bool bluetoothReaderIsPendingConnectionRequest() = 0;
    virtual bool anyDatecsReaderIsPluggedIn() = 0;
    virtual void startAudioSession() = 0;
    virtual void redetectPinPlus(ZUDReaderManager::RedetectCompletion completion) = 0;
    virtual void updateFirmwareWithSignature(platform::Bytes signature, platform::Bytes firmware,
                                             KLVFirmwareUpdate::UpdateBlock updateBlock,
                                             KLVFirmwareUpdate::Completion completion) = 0;
    virtual void
    updateDatecsReaderWithFirmware(std::optional<platform::Bytes> firmware,
                                   ZUDReaderManager::DatecsUpdateBlock updateBlock,
                                   ZUDReaderManager::DatecsUpdateCompletion completion) = 0;
    virtual std::optional<KLVPinPlusReaderConfiguration> readerConfiguration() = 0;
    virtual void setupForReaderConfiguration(KLVPinPlusReaderConfiguration configuration) = 0;
    // The link-quality statistics since the last call; they start again from zero.
    virtual Json takeConnectionQualityIndicators() = 0;

    bool isConnectionTypeBluetooth() { return connectionType() == ZUDConnectionTypeBluetooth; }

    // The one in use: the reader manager's unless a test installed another.
    static KLVFirmwareReaderAccess& shared();
    static void setShared(std::shared_ptr<KLVFirmwareReaderAccess> access);
};

// The standard access over a reader manager.
std::shared_ptr<KLVFirmwareReaderAccess> readerManagerAccess(ZUDReaderManager& manager);

} // namespace payment
