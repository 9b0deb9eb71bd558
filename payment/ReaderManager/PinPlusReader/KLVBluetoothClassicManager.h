#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// The external-accessory reader transport. It has no working body: there is no shared
// instance, so selecting it leaves the link without a transport.
class KLVBluetoothClassicManager final
    : public KLVPhysicalLayerManager,
      public std::enable_shared_from_this<KLVBluetoothClassicManager> {
public:
    static constexpr const char* kPinPadProtocol = "com.kelvo.pinpad.protocol";

    static std::shared_ptr<KLVBluetoothClassicManager> sharedManager() { return nullptr; }

    std::vector<std::string> supportedProtocols() const { return {kPinPadProtocol}; }
    std::vector<std::string> supportedConnectedAccessories() const { return {}; }
    std::optional<std::string> currentAccessory() const { return std::nullopt; }
    std::string serialNumberForAccessory(const std::string&) const { return {}; }
    bool isConnected() const { return false; }

    void connectToReader(const std::string&) {}
    void disconnect() {}
    void presentBluetoothAccessoryPickerWithCompletion(std::function<void()>) {}
    void sendQueuedData() {}
    void sendData(const platform::Bytes&) override {}
    void stop() override {}
    void reset() override {}
    // No reader ever wakes: the request is refused half a second later, on the main queue.
    void wakeReader(const std::string& identifier) override;
    double timeoutPerByte() const override { return 0.005; }
};

} // namespace payment
