/*
 * Runs a test inside a live window whose back end and card reader are doubles. Set-up clears the
 * recorded requests, logs in to the end, installs the scripted reader as the shared one, empties
 * the update manager and only then puts the presenter on screen. Tear-down lets network and queue
 * work run out before it takes the reader away.
 */
#pragma once

#include "payment/reader-setup/firmware/KLVFirmwareReaderAccess.h"
#include "payment/reader-setup/firmware/KLVFirmwareUpdateManager.h"
#include "payment/reader-setup/firmware/tests/support/DefaultServiceLogin.h"
#include "payment/reader-setup/firmware/tests/support/ScriptedReader.h"
#include "payment/webservice/tests/BackendFixture.h"

#include "platform/dispatch/GlobalQueue.h"
#include "platform/foundation/Device.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace payment::test {

// A phone-sized window, the process's web service logged in on the back-end double and a
// scripted card reader in place of the reader manager.
class FirmwareWindowFixture : public ::testing::Test {
protected:
    static backenddouble::BackendDouble& backend() { return sharedBackendDouble(); }

    void SetUp() override {
        platform::Device::current().setScreenSize(320, 568);
        backend().clearRequests();
        // Login is asynchronous, so the window's loop runs until it is done. A failure leaves
        // SetUp here and GoogleTest skips the test body, but TearDown still runs.
        ASSERT_TRUE(
            logInDefaultService(backend(), [this](auto done) { return kit.runUntil(done); }));
        KLVFirmwareReaderAccess::setShared(reader);
        KLVFirmwareUpdateManager::sharedInstance().removeAllEntries();
        kit.setRootViewController(presenter);
    }

    void TearDown() override {
        // Work still in flight could otherwise look for the shared reader after it is gone or
        // finish during the next test. An expectation, not an assertion, so the clean-up below
        // runs even if the wait fails.
        EXPECT_TRUE(kit.runUntil([] {
            return platform::HttpsClient::transfersInFlight() == 0 &&
                   platform::globalQueueOutstandingTasks() == 0;
        }));
        KLVFirmwareReaderAccess::setShared(nullptr);
        platform::Device::current().setScreenSize(1024, 768);
    }

    // Clicks the button of the alert on screen with that title.
    bool clickAlertButton(const std::string& title) {
        auto* alert = kit.window().currentAlert();
        if (!alert) {
            return false;
        }
        auto index = alert->panel().indexOfButton(title);
        return index && kit.click(*alert->panel().button(*index));
    }
    platform::ui::AlertView* shownAlert() { return kit.window().currentAlert(); }

    platform::hosttest::KitWindow kit{{320, 568}};
    std::shared_ptr<ScriptedReader> reader = std::make_shared<ScriptedReader>();
    std::shared_ptr<platform::ui::ViewController> presenter =
        std::make_shared<platform::ui::ViewController>();
};

} // namespace payment::test
