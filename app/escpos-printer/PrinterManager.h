/*
 * Declares the state and entry points of one Bluetooth LE printer connection. A caller scans,
 * hands a peripheral to connectToPeripheral and then writes data. Being connected means that the
 * write characteristic is known; the stored peripheral is a separate field, so either can be set
 * without the other. Results reach callers through blocks and through the two named notifications.
 */
#pragma once

#include "app/escpos-printer/BluetoothCentralHelper.h"
#include "platform/bluetooth/BluetoothTypes.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The Bluetooth LE link of the generic printer kit: finds printers offering service 18F0,
// connects one, writes print data to its characteristic 2AF1 and reconnects it after a drop or
// after Bluetooth comes back on. Used on the main queue.
class PrinterManager : public std::enable_shared_from_this<PrinterManager> {
public:
    using PeripheralPtr = BluetoothCentralHelper::PeripheralPtr;
    using Block = std::function<void(const PeripheralPtr&)>;

    static constexpr const char* kServiceUuid = "18F0";
    static constexpr const char* kWriteUuid = "2AF1";
    static constexpr const char* kNotifyUuid = "2AF0";
    static constexpr const char* kPrinterConnectedNotification = "PrinterConnectedNotification";
    static constexpr const char* kPrinterDisconnectedNotification =
        "PrinterDisconnectedNotification";

    static std::shared_ptr<PrinterManager> sharedInstance();
    // The constructor is private, so an instance made here is owned by a shared_ptr from the
    // start, which weak_from_this() and shared_from_this() depend on. The center is kept as a
    // reference and must outlive the manager.
    static std::shared_ptr<PrinterManager> create(std::shared_ptr<BluetoothCentralHelper> helper,
                                                  platform::NotificationCenter& center);
    ~PrinterManager();
    PrinterManager(const PrinterManager&) = delete;
    PrinterManager& operator=(const PrinterManager&) = delete;

    // The completion may be empty, as in PrinterSDK::connectBT. Calling an empty std::function
    // throws, so it has to be tested before use.
    void connectToPeripheral(const PeripheralPtr& peripheral, Block completion);
    void disconnectToPeripheral(const PeripheralPtr& peripheral, Block completion);
    void scanPedometersWithCompletion(Block completion);
    void stopScanPedometers();
    // False, with a console line, when no printer is connected: the data is not printed.
    bool writeData(const platform::Bytes& data);
    // A printer is connected and its write characteristic known.
    bool isConnected() const { return characterWrite_.has_value(); }

    // Null when no peripheral is stored. A non-null value is no proof that data can be written:
    // PrinterSDK uses it to pick the printer to reconnect when Bluetooth comes back on, and asks
    // isConnected() before printing.
    const PeripheralPtr& connectedPeripheral() const { return connectedPeripheral_; }
    const Block& scanBlock() const { return scanBlock_; }
    void setScanBlock(Block block) { scanBlock_ = std::move(block); }
    const Block& connectedBlock() const { return connectedBlock_; }
    void setConnectedBlock(Block block) { connectedBlock_ = std::move(block); }
    const Block& disconnectedBlock() const { return disconnectedBlock_; }
    void setDisconnectedBlock(Block block) { disconnectedBlock_ = std::move(block); }
    const std::optional<platform::bluetooth::Characteristic>& characterWrite() const {
        return characterWrite_;
    }
    // This value alone decides isConnected(): nullopt makes the manager count as disconnected and
    // a characteristic makes it count as connected, whatever peripheral is stored.
    void setCharacterWrite(std::optional<platform::bluetooth::Characteristic> c) {
        characterWrite_ = std::move(c);
    }
    const std::optional<platform::bluetooth::Characteristic>& characterNotification() const {
        return characterNotification_;
    }
    void setCharacterNotification(std::optional<platform::bluetooth::Characteristic> c) {
        characterNotification_ = std::move(c);
    }

    void handlePeripheralConnectNotification(const platform::Notification& n);
    void handlePeripheralDisconnectNotification(const platform::Notification& n);
    void handleToothBluePoweredOnNotification(const platform::Notification& n);
    void handleToothBluePoweredOffNotification(const platform::Notification& n);

private:
    PrinterManager(std::shared_ptr<BluetoothCentralHelper> helper,
                   platform::NotificationCenter& center);
    // Must run after a shared_ptr owns the object if its handlers are to hold weak_from_this(),
    // which is empty inside a constructor.
    void subscribe();
    void servicesFound(const PeripheralPtr& peripheral,
                       const std::vector<platform::bluetooth::Service>& services);
    void characteristicsFound(const PeripheralPtr& peripheral,
                              const std::vector<platform::bluetooth::Characteristic>& found);

    std::shared_ptr<BluetoothCentralHelper> helper_;
    platform::NotificationCenter& center_;
    std::vector<platform::NotificationCenter::ObserverId> observers_;
    std::vector<PeripheralPtr> peripheralArray_;
    PeripheralPtr connectedPeripheral_;
    Block scanBlock_;
    Block connectedBlock_;
    Block disconnectedBlock_;
    std::optional<platform::bluetooth::Characteristic> characterWrite_;
    std::optional<platform::bluetooth::Characteristic> characterNotification_;
};
