#pragma once

#include "payment/reader-setup/firmware/KLVFirmwareDownload.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "tools/backend-double/BackendDouble.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>

namespace payment::test {

// The merchant of the settings fixture, as the login answer sends it.
inline nlohmann::json merchantAccount() {
    std::ifstream in(std::string(TILL_SOURCE_DIR) +
                     "/payment/webservice/tests/fixtures/settings/login.json");
    auto answer = nlohmann::json::parse(in, nullptr, false);
    answer["accesstoken"] = "t0k3n";
    return answer;
}

// Points the process's web service and the firmware downloads at the double and logs the
// merchant in; `runUntil` turns the main queue.
inline bool logInDefaultService(backenddouble::BackendDouble& backend,
                                const std::function<bool(std::function<bool()>)>& runUntil,
                                const nlohmann::json& account = merchantAccount()) {
    auto& service = NRVCashierWebService::defaultService();
    useBackendDouble(service, backend);
    KLVFirmwareDownload::setTrust({backend.authorityFile(), "", backend.chainFingerprints()});
    backend.setRules(
        nlohmann::json::array({backenddouble::BackendDouble::resultRule("login", account)}));
    bool done = false;
    service.loginWithToken("tok-1", [&](bool, const auto&) { done = true; });
    const bool loggedIn = runUntil([&] { return done; }) && service.userDefaults() != nullptr;
    backend.clearRequests();
    return loggedIn;
}

// The JSON-RPC calls of one method the double received.
inline std::vector<nlohmann::json> callsOf(const backenddouble::BackendDouble& backend,
                                           const std::string& method) {
    std::vector<nlohmann::json> found;
    for (const auto& call : backend.calls()) {
        if (call.value("method", "") == method) {
            found.push_back(call);
        }
    }
    return found;
}

} // namespace payment::test
