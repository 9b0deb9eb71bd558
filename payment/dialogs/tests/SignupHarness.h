#pragma once

#include "payment/dialogs/KLVDialogNavigationController.h"
#include "payment/dialogs/KLVDialogStepController.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "platform/foundation/URLOpener.h"
#include "tools/backend-double/BackendDouble.h"
#include "tools/backend-double/SignupRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace payment::test {

// The back end on loopback HTTPS, started once per test program.
inline backenddouble::BackendDouble& signupBackend() {
    static backenddouble::BackendDouble double_;
    static bool started = double_.start().ok();
    EXPECT_TRUE(started) << "the back-end double did not start";
    return double_;
}

// A web service that trusts only the double's pinned chain.
inline std::unique_ptr<NRVCashierWebService> signupWebService() {
    auto& backend = signupBackend();
    PersistentIdentifier::setVendorIdentifier(
        [] { return std::string("4F2A9C1E-77B0-4C55-9E1A-0D3B5A6C7E80"); });
    auto environment = *KLVCashierWebServiceConfiguration::webServiceConfigurationWithName(
        "Double", backend.apiURL(), backend.origin() + "/", backend.origin() + "/",
        backend.origin(), 9);
    environment.setPinnedFingerprints(backend.chainFingerprints());
    environment.setAuthorityFile(backend.authorityFile());
    environment.setEcommerceMerchantKey("0123456789abcdef0123456789abcdef");
    auto service = std::make_unique<NRVCashierWebService>();
    service->setCurrentWebServiceConfiguration(environment);
    service->setLocation(KLVLocation{52.5, 13.25, 65, std::nullopt});
    return service;
}

// The desktop's URL handlers, as the tests see them: every URL handed over is kept.
class RecordingURLOpener : public platform::URLOpener {
public:
    bool canOpenURL(const platform::URL& url) override {
        return url.scheme() != "mailto" || canOpenMail;
    }
    bool openURL(const platform::URL& url) override {
        opened.push_back(url.absoluteString());
        return true;
    }
    bool canOpenMail = true;
    std::vector<std::string> opened;
};

inline std::shared_ptr<KLVJSSignupStep> stepFrom(const nlohmann::json& json) {
    return KLVJSSignupStep::initWithJson(json);
}

// The flow as the app shows it: the step's first screen in a navigation controller that holds
// the step controller, presented modally over `presenter`.
inline std::shared_ptr<KLVDialogNavigationController>
presentFlow(const platform::ui::ViewController::Ptr& presenter,
            const std::shared_ptr<KLVJSSignupStep>& step,
            KLVDialogStepController::Services services) {
    auto controller = KLVDialogStepController::initWithStep(step, services);
    auto nav =
        std::make_shared<KLVDialogNavigationController>(controller->currentScreenController());
    controller->setNavController(nav);
    nav->setDelegate(controller);
    nav->setCurrentDialogStepController(controller);
    presenter->present(nav, false);
    return nav;
}

// Server records, as the back end writes them.
inline nlohmann::json textField(const char* ref, const char* title) {
    return {{"ref", ref}, {"type", "text"}, {"title", title}};
}

inline nlohmann::json screen(const char* ref, const char* title, nlohmann::json fields,
                             nlohmann::json buttons) {
    return {{"type", "generic_table"},
            {"ref", ref},
            {"title", title},
            {"sections",
             nlohmann::json::array({{{"ref", std::string(ref) + "_s"}, {"fields", fields}}})},
            {"buttons", buttons}};
}

// A step as the back end writes it.
inline nlohmann::json step(const char* session, nlohmann::json screens) {
    return {{"version", "3"},
            {"language", "en"},
            {"session_id", session},
            {"keep_history", 0},
            {"screens", std::move(screens)}};
}

inline nlohmann::json button(const char* ref, const char* name, const char* action) {
    return {{"ref", ref}, {"name", name}, {"action", action}};
}

// The params of the last JSON-RPC call of `method` the double received.
inline nlohmann::json lastParamsOf(const std::string& method) {
    nlohmann::json found;
    for (const auto& call : signupBackend().calls()) {
        if (call.value("method", "") == method) {
            found = call.value("params", nlohmann::json());
        }
    }
    return found;
}

inline size_t callsOf(const std::string& method) {
    size_t count = 0;
    for (const auto& call : signupBackend().calls()) {
        count += call.value("method", "") == method;
    }
    return count;
}

} // namespace payment::test
