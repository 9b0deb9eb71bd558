#pragma once

#include "platform/bluetooth/BluetoothTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::bluetooth {

class SimulatedRadio;

// A peripheral that a test scripts: what it advertises, its services and characteristics, when
// it is in range, how it answers writes; it records every value written to it. Any thread may
// script it.
class SimulatedPeripheral {
public:
    // How the peripheral answers one write with response.
    enum class WriteReply { Acknowledge, Refuse, Withhold };
    // Sees each accepted write (characteristic UUID, value) before it is answered, so that a
    // reply it notifies reaches the central ahead of the acknowledgement.
    using WriteHandler = std::function<WriteReply(const std::string& uuid, const Bytes& value)>;

    SimulatedPeripheral(std::weak_ptr<SimulatedRadio> radio, std::string identifier,
                        std::optional<std::string> name);

    const std::string& identifier() const { return identifier_; }
    const std::optional<std::string>& name() const { return name_; }

    // Characteristics as (UUID, property bits).
    void addService(const std::string& uuid,
                    const std::vector<std::pair<std::string, uint32_t>>& characteristics);
    void setAdvertisedServices(std::vector<std::string> uuids);
    void setManufacturerData(Bytes data);
    void setRssi(int rssi);
    // The ATT payload: writes without response longer than this are refused. Writes with
    // response go as long writes, up to kLongWriteLength.
    void setMaximumWriteLength(size_t length);
    void setValue(const std::string& characteristicUuid, Bytes value);
    void setWriteHandler(WriteHandler handler);

    // One advertisement, heard by every scanning central.
    void advertise();
    // Advertising on and on: every central that starts a scan hears it at once.
    void setAdvertising(bool advertising);
    // Out of range, open links are lost; back in range, pending connection requests complete.
    void setInRange(bool inRange);
    // A notification, to every central that enabled notifications on the characteristic.
    void notify(const std::string& characteristicUuid, const Bytes& value);

    bool inRange() const;
    size_t maximumWriteLength() const;
    int connectionCount() const;
    // Each accepted write to the characteristic, in order, and all of them joined.
    std::vector<Bytes> writes(const std::string& characteristicUuid) const;
    Bytes received(const std::string& characteristicUuid) const;
    // How each of those writes was sent.
    std::vector<WriteType> writeTypes(const std::string& characteristicUuid) const;

private:
    friend class SimulatedCentralBackend;
    struct GattService {
        Service service;
        std::vector<Characteristic> characteristics;
    };
    const Characteristic* find(const std::string& uuidOrHandle) const;
    Advertisement advertisement() const;
    bool heardByNewScans() const;

    std::weak_ptr<SimulatedRadio> radio_;
    std::string identifier_;
    std::optional<std::string> name_;
    std::vector<GattService> services_;
    std::vector<std::string> advertised_;
    Bytes manufacturerData_;
    int rssi_ = -60;
    size_t maximumWriteLength_ = 20;
    bool inRange_ = true;
    bool advertising_ = false;
    WriteHandler writeHandler_;
    // The radio's lock, kept usable should the peripheral outlive the radio.
    std::shared_ptr<std::recursive_mutex> air_;
    int connectionCount_ = 0;
    std::map<std::string, Bytes> values_;
    std::map<std::string, std::vector<Bytes>> writes_;
    std::map<std::string, std::vector<WriteType>> writeTypes_;
};

} // namespace platform::bluetooth
