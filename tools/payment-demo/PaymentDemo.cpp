/*
 * Builds both sides of a demo payment: the JSON rules that the back-end double plays, and a
 * simulated reader together with the stored settings that lead the till to it. The two sides must
 * agree. The merchant code in the login is also the key under which the reader is saved, and
 * "dez+" appears both in the login's preferred checkout preference and in the checkout flow's
 * reader list.
 */
#include "tools/payment-demo/PaymentDemo.h"

#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderConfiguration.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothReader.h"
#include "payment/checkout/ZUDCardReader.h"
#include "payment/checkout/ZUDReaderDefaults.h"
#include "payment/model/ZUDReaderMask.h"
#include "platform/location/LocationManager.h"
#include "tools/backend-double/BackendDouble.h"
#include "tools/backend-double/GatewayRuns.h"
#include "tools/payment-demo/DemoLocationProvider.h"

namespace paymentdemo {

using nlohmann::json;

namespace {

// The checkout_preference_id must be the id of an entry in checkout_preferences: 2 picks the "PIN
// reader" entry with the "dez+" keyword, while 1 would pick the "datecs" one.
json demoLogin() {
    return {{"accesstoken", "demo-access"},
            {"data", json::object()},
            {"settings",
             {{"include_vat", true},
              {"checkout_preference_id", 2},
              {"reader_payment", "ON"},
              {"cash_payment", "on"},
              {"mobile_payment", "UNAVAILABLE"},
              {"tipping", "OFF"},
              {"advanced_mode", "ENFORCED"}}},
            {"user", {{"first_name", "Demo"}, {"last_name", "Merchant"}}},
            {"business",
             {{"business_name", "Demo Café"},
              {"address_line_1", "Hauptstr. 1"},
              {"post_code", "10115"},
              {"city", "Berlin"},
              {"country",
               {{"iso_code", "DE"}, {"currency", {{"code", "EUR"}, {"description", "Euro"}}}}},
              {"merchant_code", kDemoMerchantCode}}},
            {"checkout_preferences",
             json::array({{{"id", 1}, {"title", "Card reader"}, {"keywords", {"datecs"}}},
                          {{"id", 2}, {"title", "PIN reader"}, {"keywords", {"dez+"}}}})}};
}

} // namespace

// The show_screen value must equal the "ref" of an entry in "screens"; rename both together.
json demoCheckoutFlow() {
    return {{"screens", json::array({{{"ref", "card_reader"},
                                      {"type", "read_card"},
                                      {"title", "Card payment"},
                                      {"buttons", json::array()},
                                      {"sections", json::array()}}})},
            {"show_screen", "card_reader"},
            {"readers", json::array({{{"description", "dez+"}, {"api", "txgw"}}})}};
}

// The backend is set through a static call, so it serves the whole process until another call
// replaces it.
void useDemoLocation() {
    platform::location::LocationManager::setBackend(std::make_shared<DemoLocationProvider>());
}

json demoBackendRules() {
    using backenddouble::BackendDouble;
    // The till makes a new checkout id for every checkout: the run takes any, and plays again
    // for each.
    json steps = backenddouble::dezChipPaymentSteps({});
    json run = BackendDouble::runRule("", steps);
    // Both changes go into the rule's inner "run" object. With the id left in, the run would stay
    // tied to one checkout.
    run["run"].erase("transaction_id");
    run["run"]["repeat"] = true;
    return json::array({BackendDouble::resultRule("login", demoLogin()),
                        BackendDouble::resultRule("checkoutFlow", demoCheckoutFlow()), run});
}

// The radio is put in place for new centrals first, then the reader joins that same radio, so a
// till whose central is made after this constructor can find it. An object made later than the
// central would not be seen by it.
SimulatedDezReader::SimulatedDezReader() : radio_(platform::bluetooth::SimulatedRadio::create()) {
    radio_->useForNewCentrals();
    ble_ = std::make_unique<dezsim::DezBleReader>(*radio_);
    // This is a copy of the device: changing it does nothing until setDevice hands it back, and
    // the fields not touched here keep their values.
    auto device = reader().device();
    device.card = dezsim::Card::Chip;
    reader().setDevice(device);
}

// Wraps the reader in three layers: the Bluetooth identity goes into a configuration, the
// configuration into a card reader, and the card reader into the store. The identity is taken from
// the running simulation, so the saved uuid, service and name are those of the peripheral on the
// radio.
void SimulatedDezReader::saveAsMerchantReader(platform::UserDefaults& store) const {
    auto bluetooth =
        payment::KLVBluetoothReader::initWithCoder({{"uuid", ble_->config().identifier},
                                                    {"service", ble_->serviceUUID()},
                                                    {"name", ble_->config().name}});
    payment::KLVPinPlusReaderConfiguration configuration;
    configuration.setTransportType(payment::KLVTransportTypeBluetooth);
    configuration.setBluetoothReader(bluetooth);
    auto reader = std::make_shared<payment::ZUDCardReader>();
    reader->setType(payment::ZUDReaderManagerReaderTypePinPlus);
    reader->setReaderConfiguration(configuration);
    // The merchant code must match the login's merchant_code, and the mask must fit the reader
    // type set above.
    payment::ZUDReaderDefaults::saveCardReader(store, reader, std::string(kDemoMerchantCode),
                                               payment::ZUDReaderMaskPinPlus);
}

} // namespace paymentdemo
