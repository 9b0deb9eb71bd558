/*
 * Sets up the surroundings of a cloud test: stores in a temporary folder, a local HTTPS service
 * and settings that lead every API host to it. The constructor puts them in force, and the
 * destructor takes the stores away again. A test starts unregistered and calls registerDevice when
 * it needs stored values.
 */
#include "printer-extension/cloud/tests/CloudFixture.h"

#include "printer-extension/cloud/Identification.h"

#include <fstream>

namespace {

// A file that does not exist reads as an empty string.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

httpsdouble::HttpsDouble& sharedService() {
    static httpsdouble::HttpsDouble service;
    // The static starts the service once, on first use, while the check after it runs on every
    // call, so each test reports a failed start.
    static bool started = static_cast<bool>(service.start());
    EXPECT_TRUE(started);
    return service;
}

} // namespace

CloudFixture::CloudFixture() : service(sharedService()) {
    defaults = std::make_unique<platform::UserDefaults>(folder / "UserDefaults.json");
    keychain = std::make_shared<platform::FileKeychain>(folder / "keychain" / "keychain.json");
    Identification::useStores(defaults.get(), keychain);
    // The service outlives the single test, so rules and requests left by the one before must go
    // first.
    service.setRules(nlohmann::json::array());
    service.clearRequests();
    settings.deviceApiHost = service.origin();
    settings.emulatorApiHost = service.origin();
    settings.dashboardHost = service.origin();
    settings.apiHost = service.origin();
    settings.webHost = "https://web.cloud.test";
    settings.receiptLinkBase = "https://receipts.cloud.test";
    settings.receiptKey = testReceiptKey;
    settings.receiptIV = testReceiptIV;
    settings.domainPrefix = "app.till.test";
    settings.trust.caFile = service.certificateFile();
    CloudServicesSettings::setCurrent(settings);
}

CloudFixture::~CloudFixture() {
    // Identification holds a plain pointer to defaults, which is destroyed right after this body,
    // so it has to be detached here.
    Identification::useStores(nullptr, nullptr);
}

void CloudFixture::registerDevice() {
    Identification::setRetailerKey("rkey-1");
    Identification::setRetailerId("R100");
    Identification::setDeviceId("D200");
    Identification::setRetailerSession("rsession-1");
    Identification::setDeviceSession("dsession-1");
    Identification::setRetailerName("Corner Shop");
    Identification::setDeviceName("Till 1");
}

std::string CloudFixture::userDefaultsText() const {
    return fileText(folder / "UserDefaults.json");
}

std::string CloudFixture::keychainText() const {
    return fileText(folder / "keychain" / "keychain.json");
}
