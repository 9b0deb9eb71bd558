#pragma once

#include "platform/bluetooth/BluetoothTypes.h"
#include "platform/bluetooth/CentralBackend.h"
#include "platform/bluetooth/Peripheral.h"
#include "platform/dispatch/Queue.h"

#include <map>
#include <memory>
#include <set>

namespace platform::bluetooth {

class Central;

// Receives a central's events on the central's queue. Every operation is optional.
class CentralDelegate {
public:
    virtual ~CentralDelegate() = default;
    virtual void centralDidUpdateState(Central&, PowerState) {}
    virtual void centralDidDiscover(Central&, const std::shared_ptr<Peripheral>&,
                                    const Advertisement&) {}
    virtual void centralDidConnect(Central&, const std::shared_ptr<Peripheral>&) {}
    virtual void centralDidFailToConnect(Central&, const std::shared_ptr<Peripheral>&,
                                         const Error&) {}
    // No error: the link was closed on our request. Otherwise the reason it was lost.
    virtual void centralDidDisconnect(Central&, const std::shared_ptr<Peripheral>&,
                                      const std::optional<Error>&) {}
};

// The Bluetooth LE central role. Each user creates its own central on the queue of its choice;
// all of them share the machine's radio. Call it on that queue; it reports there.
class Central : public std::enable_shared_from_this<Central> {
public:
    using BackendFactory = std::function<std::unique_ptr<CentralBackend>()>;

    // The backend that create() uses: BlueZ unless a test chose the simulated radio.
    static void setBackendFactory(BackendFactory factory);
    static std::shared_ptr<Central> create(Queue& queue, std::weak_ptr<CentralDelegate> delegate);
    static std::shared_ptr<Central> create(Queue& queue, std::weak_ptr<CentralDelegate> delegate,
                                           std::unique_ptr<CentralBackend> backend);
    ~Central();
    Central(const Central&) = delete;
    Central& operator=(const Central&) = delete;

    PowerState state() const { return state_; }
    Queue& queue() const { return queue_; }

    // An empty service list scans for every peripheral.
    void scanForPeripherals(const std::vector<std::string>& services, ScanOptions options = {});
    void stopScan();
    bool isScanning() const { return scanning_; }

    void connect(const std::shared_ptr<Peripheral>& peripheral, ConnectOptions options = {});
    void cancelConnection(const std::shared_ptr<Peripheral>& peripheral);

    // Peripherals the radio already knows, by identifier (a saved device, say).
    std::vector<std::shared_ptr<Peripheral>>
    retrievePeripherals(const std::vector<std::string>& identifiers);
    // Peripherals connected to this machine that offer any of the services.
    std::vector<std::shared_ptr<Peripheral>>
    retrieveConnectedPeripherals(const std::vector<std::string>& services);

    // Runs `fn` with this central on its queue, if the central still exists then.
    void post(std::function<void(Central&)> fn);
    // The same from any thread, holding the central only on its queue: a backend's thread
    // never becomes its last owner, whose end would wait for that very thread.
    static void post(const std::weak_ptr<Central>& central, Queue& queue,
                     std::function<void(Central&)> fn);

private:
    friend class Peripheral;
    Central(Queue& queue, std::weak_ptr<CentralDelegate> delegate,
            std::unique_ptr<CentralBackend> backend);
    void start();
    std::shared_ptr<Peripheral> peripheralFor(const std::string& id);

    void handleState(PowerState state);
    void handleDiscovered(const Advertisement& advertisement);
    void handleConnected(const std::string& id);
    void handleConnectFailed(const std::string& id, const Error& error);
    void handleDisconnected(const std::string& id, const std::optional<Error>& error);
    void handleValue(const std::string& id, const Characteristic& c, const Bytes& value);
    void endPendingConnect(const std::string& id);

    template <typename Event> void tell(Event event);

    Queue& queue_;
    std::weak_ptr<CentralDelegate> delegate_;
    std::shared_ptr<CentralBackend> backend_;
    PowerState state_ = PowerState::Unknown;
    std::map<std::string, std::shared_ptr<Peripheral>> peripherals_;
    std::map<std::string, TimerId> connectTimers_;
    bool scanning_ = false;
    std::vector<std::string> scanServices_;
    ScanOptions scanOptions_;
    std::set<std::string> seenThisScan_;
};

} // namespace platform::bluetooth
