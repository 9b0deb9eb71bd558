#pragma once

#include "platform/bluetooth/BluetoothTypes.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::bluetooth {

class Central;

// One remote device as a central sees it. A central keeps one object per identifier, so two
// reports of the same device give the same object. Use it on its central's queue; every
// completion runs there.
class Peripheral {
public:
    enum class State { Disconnected, Connecting, Connected, Disconnecting };
    template <typename T> using Completion = std::function<void(Result<T>)>;
    using ValueHandler = std::function<void(const Characteristic&, const Bytes&)>;

    Peripheral(std::weak_ptr<Central> central, std::string identifier);

    const std::string& identifier() const { return identifier_; }
    std::optional<std::string> name() const { return name_; }
    State state() const { return state_; }
    const std::vector<Service>& services() const { return services_; }

    // An empty filter discovers every service (or characteristic).
    void discoverServices(const std::vector<std::string>& filter,
                          Completion<std::vector<Service>> done);
    void discoverCharacteristics(const Service& service, const std::vector<std::string>& filter,
                                 Completion<std::vector<Characteristic>> done);
    void writeValue(const Characteristic& c, const Bytes& data, WriteType type,
                    Completion<void> done = {});
    void readValue(const Characteristic& c, Completion<Bytes> done);
    void setNotifyValue(bool enabled, const Characteristic& c, Completion<void> done = {});
    // Receives notified values and the values of reads.
    void setValueHandler(ValueHandler handler) { valueHandler_ = std::move(handler); }
    size_t maximumWriteLength(WriteType type) const;

private:
    friend class Central;
    template <typename T> bool failUnlessConnected(const Completion<T>& done);

    std::weak_ptr<Central> central_;
    std::string identifier_;
    std::optional<std::string> name_;
    State state_ = State::Disconnected;
    std::vector<Service> services_;
    ValueHandler valueHandler_;
};

} // namespace platform::bluetooth
