#pragma once

#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/screens/KLVPaymentCardReaderVC.h"
#include "payment/screens/tests/support/CardReaderRecords.h"
#include "payment/screens/tests/support/CardReaderStepController.h"
#include "payment/webservice/KLVCashierWebServiceConfiguration.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::test {

// What the card reader screen works with when it pays on the back-end double: the web service
// on the double, a reader manager of its own (its reader changes are its own notifications), a
// payment manager that hears nothing of it (no reader is attached: the test sets the matching
// checkout reader) and the step controller. A fixture declares its window after these.
struct CardReaderParties {
    struct SharedBackend : BackendFixture {
        using BackendFixture::backend;
    };
    static backenddouble::BackendDouble& gateway() { return SharedBackend::backend(); }

    CardReaderParties() {
        PersistentIdentifier::setVendorIdentifier([] { return std::string("till-test-device"); });
        gateway().clearRequests();
        auto environment = *KLVCashierWebServiceConfiguration::webServiceConfigurationWithName(
            "Double", gateway().apiURL(), gateway().origin() + "/", gateway().origin() + "/",
            gateway().origin(), 9);
        environment.setPinnedFingerprints(gateway().chainFingerprints());
        environment.setAuthorityFile(gateway().authorityFile());
        web.setCurrentWebServiceConfiguration(environment);
        web.setLocation(KLVLocation{52.5, 13.25, 65, std::nullopt});
        defaults.setBool(true, kZUDReaderManagerDidAllowMicrophoneUsage);
        ZUDReaderManager::Environment readerEnvironment;
        readerEnvironment.defaults = &defaults;
        readerEnvironment.notifications = &notifications;
        readers = ZUDReaderManager::create(readerEnvironment);
        payments = ZUDPaymentManager::create({nullptr, &web, nullptr});
        payments->setCheckoutRequest(
            KLVCheckoutRequest::requestWithTotal(Decimal::parse("12.50"), "Order", "EUR"));
        payments->setCheckoutReaders({audioReaderEntry()});
    }

    // The audio smart-card reader of this type is in the jack and matches the checkout's entry.
    void attachAudioReader(ZUDReaderManagerReaderType type) {
        readers->setSupportedReadersMask(ZUDReaderMaskDatecs);
        readers->setReaderType(type);
        readers->setReaderState(ZUDReaderManagerReaderStatePluggedIn);
        payments->updateCurrentCheckoutReaderForCardReader(audioCardReader(type));
    }

    KLVPaymentCardReaderVC::Environment screenEnvironment() {
        KLVPaymentCardReaderVC::Environment environment;
        environment.paymentManager = payments.get();
        environment.readerManager = readers.get();
        environment.webService = &web;
        environment.notifications = &notifications;
        environment.machine = {readers.get(), payments.get(), &web, &notifications};
        return environment;
    }

    // The login answer first, then these rules.
    static Json rulesAfterLogin(std::vector<Json> rules) {
        std::ifstream in(std::string(TILL_SOURCE_DIR) +
                         "/payment/webservice/tests/fixtures/settings/login.json");
        Json answer = Json::parse(in, nullptr, false);
        answer["accesstoken"] = "card-reader-token";
        answer["data"] = Json::object();
        rules.insert(rules.begin(), backenddouble::BackendDouble::resultRule("login", answer));
        return Json(rules);
    }

    // Logs the till in on the double set with these rules after the login's;
    // `until` turns the main loop until its condition holds.
    ::testing::AssertionResult logIn(const std::vector<Json>& rules,
                                     const std::function<bool(std::function<bool()>)>& until) {
        gateway().setRules(rulesAfterLogin(rules));
        std::optional<bool> loggedIn;
        web.loginWithUsername("cashier@example.com", "till-pw", true,
                              [&](bool success, const auto&) { loggedIn = success; });
        if (!until([&] { return loggedIn.has_value(); }) || loggedIn != true) {
            return ::testing::AssertionFailure() << "the login failed";
        }
        return ::testing::AssertionSuccess();
    }

    // A gateway run that takes whatever transaction id the till sends.
    static Json runTakingAnyTransaction(const Json& steps) {
        Json rule = backenddouble::BackendDouble::runRule("", steps);
        rule["run"].erase("transaction_id");
        return rule;
    }

    platform::test::TempDir folder;
    platform::UserDefaults defaults{folder.path() / "defaults.json"};
    platform::NotificationCenter notifications;
    NRVCashierWebService web;
    std::shared_ptr<ZUDReaderManager> readers;
    std::shared_ptr<ZUDPaymentManager> payments;
    std::shared_ptr<CardReaderStepController> step = std::make_shared<CardReaderStepController>();
};

} // namespace payment::test
