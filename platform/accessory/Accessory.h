#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform::accessory {

class Session;

// What a connected accessory tells about itself.
struct AccessoryInfo {
    std::string name;
    std::string manufacturer;
    std::string modelNumber;
    std::string serialNumber;
    std::vector<std::string> protocolStrings;
};

// A printer or other device the system reports as connected. A backend makes one per device
// and clears `connected` when the device goes away; sessions on it then fail.
class Accessory : public std::enable_shared_from_this<Accessory> {
public:
    explicit Accessory(AccessoryInfo info) : info_(std::move(info)) {}
    virtual ~Accessory() = default;
    Accessory(const Accessory&) = delete;
    Accessory& operator=(const Accessory&) = delete;

    const std::string& name() const { return info_.name; }
    const std::string& manufacturer() const { return info_.manufacturer; }
    const std::string& modelNumber() const { return info_.modelNumber; }
    const std::string& serialNumber() const { return info_.serialNumber; }
    const std::vector<std::string>& protocolStrings() const { return info_.protocolStrings; }
    // One line per field, the serial number as "serialNumber: ..." (where MAC addresses of
    // Bluetooth accessories are read from).
    std::string description() const;

    bool isConnected() const { return connected_; }
    void setConnected(bool connected) { connected_ = connected; }

    // A session for one of the accessory's protocols; none when the accessory is gone, does
    // not speak the protocol, or another session holds the protocol already.
    std::unique_ptr<Session> openSession(const std::string& protocol);

protected:
    // The backend's own link to the device, for a protocol that is free.
    virtual std::unique_ptr<Session> connectSession(const std::string& protocol) = 0;

private:
    friend class Session;
    void release(const std::string& protocol);

    AccessoryInfo info_;
    std::atomic<bool> connected_{true};
    std::mutex mutex_;
    std::set<std::string> protocolsInUse_;
};

} // namespace platform::accessory
