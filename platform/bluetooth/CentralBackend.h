#pragma once

#include "platform/bluetooth/BluetoothTypes.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::bluetooth {

// What a radio stack gives the central. A backend may call its events and completions from any
// thread; the central moves them to its caller's queue. Peripherals are named by identifier.
class CentralBackend {
public:
    struct Events {
        std::function<void(PowerState)> stateChanged;
        std::function<void(const Advertisement&)> discovered;
        std::function<void(const std::string& id)> connected;
        std::function<void(const std::string& id, const Error&)> connectFailed;
        // Without an error the link was closed on request.
        std::function<void(const std::string& id, const std::optional<Error>&)> disconnected;
        std::function<void(const std::string& id, const Characteristic&, const Bytes&)>
            valueChanged;
    };
    template <typename T> using Completion = std::function<void(Result<T>)>;

    virtual ~CentralBackend() = default;

    // Called once, before anything else; the backend reports its power state soon after.
    virtual void start(Events events) = 0;
    // Duplicates are filtered by the central; the backend reports every advertisement.
    virtual void startScan(const std::vector<std::string>& services) = 0;
    virtual void stopScan() = 0;
    virtual void connect(const std::string& id) = 0;
    // Ends a pending request or an open link; `disconnected` follows without an error.
    virtual void cancelConnection(const std::string& id) = 0;
    virtual bool knows(const std::string& id) = 0;
    virtual std::optional<std::string> name(const std::string& id) = 0;
    virtual std::vector<std::string>
    connectedPeripherals(const std::vector<std::string>& services) = 0;

    virtual void discoverServices(const std::string& id, Completion<std::vector<Service>> done) = 0;
    virtual void discoverCharacteristics(const std::string& id, const Service& service,
                                         Completion<std::vector<Characteristic>> done) = 0;
    virtual void write(const std::string& id, const Characteristic& c, const Bytes& data,
                       WriteType type, Completion<void> done) = 0;
    virtual void read(const std::string& id, const Characteristic& c, Completion<Bytes> done) = 0;
    virtual void setNotify(const std::string& id, const Characteristic& c, bool enabled,
                           Completion<void> done) = 0;
    // The largest value one write carries without being cut by the link (the negotiated ATT
    // payload for writes without response).
    virtual size_t maximumWriteLength(const std::string& id, WriteType type) = 0;
};

} // namespace platform::bluetooth
