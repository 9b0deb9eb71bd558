#pragma once

#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/dez-reader-sim/DezBleReader.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace paymentdemo {

// The demo merchant of the back-end double: a café in Berlin paying in EUR whose checkout
// preference is the DEZ+ reader. The double takes any password; these are the ones to type.
inline constexpr const char* kDemoUsername = "demo@till.example";
inline constexpr const char* kDemoPassword = "demo-till-1";
inline constexpr const char* kDemoMerchantCode = "MK7QX2";

// The back-end double's rules for the demo: the merchant's login, a checkout flow that opens on
// the card reader screen for the DEZ+ reader, and the gateway's run of a chip payment on it that
// ends approved.
nlohmann::json demoBackendRules();
// The checkout flow alone.
nlohmann::json demoCheckoutFlow();

// The login asks for the till's position. The demo runs on desktops without a positioning
// service, so it stands in one whose permission is already granted and that gives the demo
// café's position as soon as it is asked.
void useDemoLocation();

// The simulated DEZ+ reader as a Bluetooth LE peripheral with a chip card inserted, on a
// simulated radio that every central made from now on uses instead of the system's.
class SimulatedDezReader {
public:
    SimulatedDezReader();
    dezsim::DezBleReader& ble() { return *ble_; }
    dezsim::DezReader& reader() { return ble_->reader(); }

    // Stores the reader as the demo merchant's chosen reader, as pairing would.
    void saveAsMerchantReader(platform::UserDefaults& store) const;

private:
    std::shared_ptr<platform::bluetooth::SimulatedRadio> radio_;
    std::unique_ptr<dezsim::DezBleReader> ble_;
};

} // namespace paymentdemo
