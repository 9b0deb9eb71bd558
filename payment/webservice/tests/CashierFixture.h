#pragma once

#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/tests/BackendFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::test {

// What a cashier web-service completion received.
template <class Result> struct Received {
    bool done = false;
    Result result{};
    std::optional<platform::Error> error;
};

// The test values of the package's two fixed credentials.
inline constexpr const char* kTestOtpSecret = "test-otp-secret";
inline constexpr const char* kTestMerchantKey = "0123456789abcdef0123456789abcdef";

// The double's API, gateway and pins, trusting only its authority and pinning its chain, with
// the test credentials.
KLVCashierWebServiceConfiguration configurationOn(backenddouble::BackendDouble& backend);
// A cashier web service on `configurationOn`, with a location known (so logins go at once).
std::unique_ptr<NRVCashierWebService> cashierWebServiceOn(backenddouble::BackendDouble& backend);
// Points `webService` at the double, as `cashierWebServiceOn` does a new one.
void useBackendDouble(NRVCashierWebService& webService, backenddouble::BackendDouble& backend);

// The cashier web service on the back-end double (API, gateway and pins), with the test
// values of the package's two fixed credentials, a location known (so logins go at once) and
// counters of the notifications it posts.
class CashierFixture : public BackendFixture {
protected:
    static constexpr const char* testOtpSecret = kTestOtpSecret;
    static constexpr const char* testMerchantKey = kTestMerchantKey;

    void SetUp() override;
    void TearDown() override;

    // Answers `method` once the double is set with these rules.
    void answer(const std::vector<nlohmann::json>& rules);
    // The JSON-RPC bodies the double received, and the last one's "params".
    std::vector<nlohmann::json> calls() const { return backend().calls(); }
    nlohmann::json lastParams() const;
    bool waitForRequests(size_t count);

    template <class Result> auto keep(Received<Result>& into) {
        return [&into](Result result, const std::optional<platform::Error>& error) {
            EXPECT_FALSE(into.done) << "a completion ran twice";
            into.done = true;
            into.result = std::move(result);
            into.error = error;
        };
    }
    template <class Result> bool waitFor(const Received<Result>& received) {
        return loop.runUntil([&] { return received.done; });
    }

    std::unique_ptr<NRVCashierWebService> webService;
    int tokenInvalidatedPosts = 0;

private:
    platform::NotificationCenter::ObserverId observer_ = 0;
};

} // namespace payment::test
