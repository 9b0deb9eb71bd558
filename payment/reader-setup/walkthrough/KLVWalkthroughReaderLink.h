#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// What the Bluetooth LE pairing walkthrough uses of the reader manager and the DEZ+ facade.
// The walkthrough pairs on a trial: the merchant's saved reader is set aside when it begins and
// put back when it ends, unless a new reader was committed in between.
class KLVWalkthroughReaderLink {
public:
    using Reader = KLVBluetoothManager::Reader;
    using RedetectCompletion = std::function<void(bool success, std::optional<platform::Error>)>;

    virtual ~KLVWalkthroughReaderLink() = default;

    virtual unsigned long supportedReadersMask() = 0;
    virtual bool isBluetoothSupported() = 0;
    virtual bool isBluetoothPoweredOn() = 0;
    virtual bool bluetoothReaderIsConnected() = 0;
    // Where the radio's state changes are posted.
    virtual platform::NotificationCenter& notifications() = 0;

    virtual void startScanning(unsigned mask, KLVBluetoothManager::ReadersCallback update) = 0;
    virtual void stopScanning() = 0;
    virtual bool isScanning() = 0;
    virtual void connect(Reader reader, KLVBluetoothManager::ConnectCallback update) = 0;
    virtual void disconnect() = 0;

    // The saved reader is set aside and the manager starts without one.
    virtual void beginTrial() = 0;
    // The reader link switches to Bluetooth LE for the connected reader.
    virtual void useBluetoothLE() = 0;
    virtual void redetect(RedetectCompletion completion) = 0;
    virtual void sendDisplayText(const std::string& text, double displayTimeout) = 0;
    // The current configuration becomes the merchant's reader for good.
    virtual void commitTrial() = 0;
    // Without a commit, the reader set aside is the merchant's reader again.
    virtual void endTrial() = 0;
};

// The process's reader manager, facade and notification centre, or those a test made.
class KLVWalkthroughReaderLinkStandard final : public KLVWalkthroughReaderLink {
public:
    // Default arguments: the process's singletons.
    explicit KLVWalkthroughReaderLinkStandard(ZUDReaderManager* manager = nullptr,
                                              KLVPinPlusReader* facade = nullptr,
                                              platform::UserDefaults* defaults = nullptr,
                                              platform::NotificationCenter* centre = nullptr);
    ~KLVWalkthroughReaderLinkStandard() override;

    unsigned long supportedReadersMask() override;
    bool isBluetoothSupported() override;
    bool isBluetoothPoweredOn() override;
    bool bluetoothReaderIsConnected() override;
    platform::NotificationCenter& notifications() override;
    void startScanning(unsigned mask, KLVBluetoothManager::ReadersCallback update) override;
    void stopScanning() override;
    bool isScanning() override;
    void connect(Reader reader, KLVBluetoothManager::ConnectCallback update) override;
    void disconnect() override;
    void beginTrial() override;
    void useBluetoothLE() override;
    void redetect(RedetectCompletion completion) override;
    void sendDisplayText(const std::string& text, double displayTimeout) override;
    void commitTrial() override;
    void endTrial() override;

private:
    std::optional<std::string> savedReaderKey();

    ZUDReaderManager& manager_;
    KLVPinPlusReader* facade_;
    platform::UserDefaults* defaults_;
    platform::NotificationCenter* centre_;
    bool inTrial_ = false;
    std::optional<std::string> setAsideKey_;
    std::optional<Json> setAside_;
};

} // namespace payment
