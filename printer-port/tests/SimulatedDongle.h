#pragma once

#include "platform/bluetooth/SimulatedRadio.h"
#include "printer-port/SMProxiPRNTManager.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

// A proximity dongle on the simulated radio: it advertises the dongle service with the given
// manufacturer data and name, each advertisement at the RSSI the test gives.
class SimulatedDongle {
public:
    SimulatedDongle(platform::bluetooth::SimulatedRadio& radio, const std::string& identifier,
                    const platform::Bytes& manufacturerData,
                    std::optional<std::string> name = std::nullopt)
        : peripheral_(radio.addPeripheral(identifier, std::move(name))) {
        peripheral_->setAdvertisedServices({printerport::SMProxiPRNTManager::kDongleService});
        peripheral_->setManufacturerData(manufacturerData);
    }

    void advertise(std::initializer_list<int> readings) {
        for (int rssi : readings) {
            peripheral_->setRssi(rssi);
            peripheral_->advertise();
        }
    }

private:
    std::shared_ptr<platform::bluetooth::SimulatedPeripheral> peripheral_;
};
