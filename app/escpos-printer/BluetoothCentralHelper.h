#pragma once

#include "platform/bluetooth/Central.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The process-wide Bluetooth LE central of the printer kit, with per-peripheral completions.
// It posts the radio's power state and every connection and disconnection as notifications on
// its queue (the main queue in the app).
class BluetoothCentralHelper : public platform::bluetooth::CentralDelegate,
                               public std::enable_shared_from_this<BluetoothCentralHelper> {
public:
    using PeripheralPtr = std::shared_ptr<platform::bluetooth::Peripheral>;
    using DiscoveryHandler = std::function<void(const PeripheralPtr&)>;
    using Completion = std::function<void(const PeripheralPtr&)>;

    static constexpr const char* kPoweredOnNotification = "kCBCentralManagerStatePoweredOn";
    static constexpr const char* kPoweredOffNotification = "kCBCentralManagerStatePoweredOff";
    // Both carry the peripheral under kPeripheralKey.
    static constexpr const char* kPeripheralConnectedNotification =
        "BluetoothCentralHelperPeripheralConnected";
    static constexpr const char* kPeripheralDisconnectedNotification =
        "BluetoothCentralHelperPeripheralDisconnected";
    static constexpr const char* kPeripheralKey = "peripheral";

    static std::shared_ptr<BluetoothCentralHelper> sharedInstance();
    static std::shared_ptr<BluetoothCentralHelper> create(platform::Queue& queue,
                                                          platform::NotificationCenter& center);

    platform::bluetooth::PowerState state() const { return central_->state(); }
    // Every advertisement of a peripheral offering one of the services, duplicates included.
    void scanForPeripherals(const std::vector<std::string>& services, DiscoveryHandler handler);
    void stopScan();
    // The completion runs once the attempt ends, connected or not.
    void connect(const PeripheralPtr& peripheral, Completion done);
    void disconnect(const PeripheralPtr& peripheral, Completion done);

    void centralDidUpdateState(platform::bluetooth::Central&,
                               platform::bluetooth::PowerState state) override;
    void centralDidDiscover(platform::bluetooth::Central&, const PeripheralPtr& peripheral,
                            const platform::bluetooth::Advertisement&) override;
    void centralDidConnect(platform::bluetooth::Central&, const PeripheralPtr& peripheral) override;
    void centralDidFailToConnect(platform::bluetooth::Central&, const PeripheralPtr& peripheral,
                                 const platform::Error& error) override;
    void centralDidDisconnect(platform::bluetooth::Central&, const PeripheralPtr& peripheral,
                              const std::optional<platform::Error>& error) override;

private:
    explicit BluetoothCentralHelper(platform::NotificationCenter& center) : center_(center) {}
    void finish(std::map<PeripheralPtr, std::vector<Completion>>& pending,
                const PeripheralPtr& peripheral);
    void postAbout(const char* name, const PeripheralPtr& peripheral);

    platform::NotificationCenter& center_;
    std::shared_ptr<platform::bluetooth::Central> central_;
    DiscoveryHandler discovery_;
    std::map<PeripheralPtr, std::vector<Completion>> connecting_;
    std::map<PeripheralPtr, std::vector<Completion>> disconnecting_;
};
