/*
 * Points a cashier web service at the backend double and gives the tests their shared setup and
 * helpers. SetUp starts the base fixture first, then builds the service on its backend and begins
 * counting token notifications.
 */
#include "payment/webservice/tests/CashierFixture.h"

namespace payment::test {

KLVCashierWebServiceConfiguration configurationOn(backenddouble::BackendDouble& backend) {
    auto environment = *KLVCashierWebServiceConfiguration::webServiceConfigurationWithName(
        "Double", backend.apiURL(), backend.origin() + "/", backend.origin() + "/",
        backend.origin(), 9);
    // Fingerprints and authority file both come from the double, so they match the certificates it
    // uses.
    environment.setPinnedFingerprints(backend.chainFingerprints());
    environment.setAuthorityFile(backend.authorityFile());
    environment.setOtpClientSecret(kTestOtpSecret);
    environment.setEcommerceMerchantKey(kTestMerchantKey);
    return environment;
}

void useBackendDouble(NRVCashierWebService& webService, backenddouble::BackendDouble& backend) {
    webService.setCurrentWebServiceConfiguration(configurationOn(backend));
    webService.setLocation(KLVLocation{52.5, 13.25, 65, std::nullopt});
}

std::unique_ptr<NRVCashierWebService> cashierWebServiceOn(backenddouble::BackendDouble& backend) {
    auto webService = std::make_unique<NRVCashierWebService>();
    useBackendDouble(*webService, backend);
    return webService;
}

void CashierFixture::SetUp() {
    BackendFixture::SetUp();
    webService = cashierWebServiceOn(backend());
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        kNRVWebServiceTokenInvalidatedNotification,
        [this](const platform::Notification&) { ++tokenInvalidatedPosts; });
}

// The observer's lambda captures this fixture, so it must be removed before the fixture goes away.
void CashierFixture::TearDown() {
    platform::NotificationCenter::defaultCenter().removeObserver(observer_);
    BackendFixture::TearDown();
    webService.reset();
}

void CashierFixture::answer(const std::vector<nlohmann::json>& rules) {
    backend().setRules(nlohmann::json(rules));
}

// Yields null when nothing was called, so a test's lookup fails its expectation instead of reading
// past an empty list.
nlohmann::json CashierFixture::lastParams() const {
    auto seen = calls();
    return seen.empty() ? nlohmann::json() : seen.back().value("params", nlohmann::json());
}

// Counts all requests recorded so far, not just new ones.
bool CashierFixture::waitForRequests(size_t count) {
    return loop.runUntil([&] { return backend().requests().size() >= count; });
}

} // namespace payment::test
