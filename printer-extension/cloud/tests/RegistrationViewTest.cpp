/*
 * Drives the registration form as a user would, on a headless screen, with the service double
 * answering its requests. The tests fill in the fields, tap the buttons and answer the alerts,
 * then check the requests received, the values stored and what the form shows. Since replies
 * arrive through the host's loop, a test has to run the host until the expected alert or value
 * appears. The log is captured as well, so that a password written to it would be noticed.
 */
#include "platform/foundation/Log.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/Driver.h"
#include "printer-extension/cloud/Identification.h"
#include "printer-extension/cloud/SMCloudServices.h"
#include "printer-extension/cloud/SMCloudServicesRegistrationView.h"
#include "printer-extension/cloud/tests/CloudFixture.h"

#include <fstream>

using namespace platform::ui;
using nlohmann::json;

namespace {

// Kept outside the fixture because the log sink is a plain function without access to a test's
// members.
std::string logged;

void keepLog(std::string_view line) {
    logged += std::string(line) + "\n";
}

// The values differ from those of registerDevice, so a check can tell a value that came in a reply
// from one that was stored before.
const json loginReply = json::parse(R"({"result":{"key":"rkey-9","retailer_id":"R9",
    "session":"rsession-9","name":"Bakery"}})");
const json deviceReply = json::parse(R"({"result":{"device_id":"D9","session":"dsession-9",
    "name":"Front till"}})");

class RegistrationViewTest : public CloudFixture {
protected:
    RegistrationViewTest() {
        logged.clear();
        platform::setLogSink(keepLog);
    }
    // The sink is process-wide, so it is taken out when the test ends.
    ~RegistrationViewTest() override { platform::setLogSink(nullptr); }

    std::shared_ptr<SMCloudServicesRegistrationView> open() {
        auto form = SMCloudServicesRegistrationView::show([this] { ++closed; });
        // Lets the work queued by show run before a test touches the form.
        host.runPending();
        return form;
    }
    ::testing::AssertionResult type(TextField* field, const std::string& text) {
        // The tap gives the field the focus that typing needs; if it fails, its result is returned
        // and nothing is typed.
        auto tapped = driver.tap(*field);
        return tapped ? driver.typeText(text) : tapped;
    }
    // Waits for the alert with this title and answers it.
    ::testing::AssertionResult answer(const std::string& title, const std::string& button) {
        if (!host.runUntil([&] {
                auto* alert = driver.visibleAlert();
                return alert && alert->title() == title;
            })) {
            // On a timeout the message names the alert that is on screen instead, which tells a
            // wrong outcome from a missing one.
            auto* alert = driver.visibleAlert();
            return ::testing::AssertionFailure()
                   << "no alert \"" << title << "\"; shown: " << (alert ? alert->title() : "none");
        }
        auto pressed = driver.pressAlertButton(button);
        host.advance(platform::milliseconds(300));
        return pressed;
    }
    std::vector<json> requestsTo(const std::string& path) {
        std::vector<json> found;
        for (auto& r : service.requests()) {
            if (r["path"] == path) {
                found.push_back(r);
            }
        }
        return found;
    }

    // The driver is built from the host, so the host must be declared first.
    HeadlessHost host{DeviceProfile::tablet()};
    test::Driver driver{host};
    int closed = 0;
};

} // namespace

TEST_F(RegistrationViewTest, LoginThenDeviceCreationRegistersTheDevice) {
    service.setRules(json::array({{{"path", "/api/login"}, {"body", loginReply}},
                                  {{"path", "/devices"}, {"body", deviceReply}}}));
    auto form = open();
    ASSERT_TRUE(type(form->usernameTextField(), "owner@bakery.test"));
    // The password is made of characters with a meaning in a query, so the comparison below fails
    // if one of them is sent unescaped.
    ASSERT_TRUE(type(form->passwordTextField(), "p&ss+word=?/"));
    ASSERT_TRUE(driver.tap(*form->registerButton()));
    // The device is created only after this OK, so the two alerts must be answered in this order.
    ASSERT_TRUE(answer("Succeeded the login.", "OK"));
    ASSERT_TRUE(answer("Completed the device registration.", "OK"));

    auto logins = requestsTo("/api/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["method"], "GET");
    EXPECT_EQ(logins[0]["headers"]["User-Agent"], "OnyxCloud");
    EXPECT_EQ(logins[0]["query"], json::parse(R"([["user_name","owner@bakery.test"],
                                                   ["password","p&ss+word=?/"]])"));
    auto creations = requestsTo("/devices");
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_EQ(creations[0]["method"], "POST");
    // Both values come from the login's reply, which shows that the second request is built from
    // the result of the first.
    EXPECT_EQ(creations[0]["query"], json::parse(R"([["key","rkey-9"],["session","rsession-9"]])"));

    EXPECT_TRUE(SMCloudServices::isRegistered());
    EXPECT_EQ(Identification::getDeviceSession(), "dsession-9");
    EXPECT_EQ(form->deviceIdLabel()->text(), "D9");
    EXPECT_EQ(form->retailerNameLabel()->text(), "Bakery");
    EXPECT_FALSE(form->registerButton()->isEnabled());
    EXPECT_EQ(Identification::rememberedUserName(), "owner@bakery.test");
    // The user name is remembered in readable form, but the password must appear neither in the
    // user defaults nor in the log.
    EXPECT_EQ(userDefaultsText().find("p&ss"), std::string::npos);
    EXPECT_EQ(logged.find("p&ss"), std::string::npos);
    EXPECT_TRUE(form->blindView()->isHidden());

    auto png = host.snapshotPNG();
    std::filesystem::create_directories(TILL_BINARY_DIR "/snapshots");
    // The picture is written for people to look at; no check compares it.
    std::ofstream(TILL_BINARY_DIR "/snapshots/cloud-registration.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

TEST_F(RegistrationViewTest, CancelAfterTheLoginKeepsTheRetailerOnly) {
    service.setRules(json::array({{{"path", "/api/login"}, {"body", loginReply}}}));
    auto form = open();
    ASSERT_TRUE(type(form->usernameTextField(), "owner@bakery.test"));
    ASSERT_TRUE(type(form->passwordTextField(), "secret"));
    ASSERT_TRUE(driver.tap(*form->registerButton()));
    ASSERT_TRUE(answer("Succeeded the login.", "Cancel"));
    // The retailer's values are stored by the login itself, so cancelling the next step does not
    // take them back.
    EXPECT_EQ(Identification::getRetailerKey(), "rkey-9");
    EXPECT_EQ(Identification::getRetailerName(), "Bakery");
    EXPECT_EQ(Identification::getDeviceId(), "");
    EXPECT_FALSE(SMCloudServices::isRegistered());
    EXPECT_TRUE(requestsTo("/devices").empty());
}

TEST_F(RegistrationViewTest, AReplyMissingAMemberOrNot200StoresNothing) {
    // The first reply lacks retailer_id, the second is complete but has status 201, and the third
    // is not JSON. Each must end in the same alert with no key stored.
    const json replies[] = {
        json::array(
            {{{"path", "/api/login"},
              {"body", json::parse(R"({"result":{"key":"k","session":"s","name":"n"}})")}}}),
        json::array({{{"path", "/api/login"}, {"status", 201}, {"body", loginReply}}}),
        json::array({{{"path", "/api/login"}, {"body", "not json"}}})};
    for (const auto& rules : replies) {
        service.setRules(rules);
        auto form = open();
        ASSERT_TRUE(type(form->usernameTextField(), "owner@bakery.test"));
        ASSERT_TRUE(type(form->passwordTextField(), "secret"));
        ASSERT_TRUE(driver.tap(*form->registerButton()));
        ASSERT_TRUE(answer("Failed to the device registration.", "OK"));
        EXPECT_EQ(Identification::getRetailerKey(), "");
        EXPECT_TRUE(form->blindView()->isHidden());
        // Each round closes its form, so the next one starts with a new form in front.
        ASSERT_TRUE(driver.tap(*form->closeButton()));
        host.runPending();
    }
}

TEST_F(RegistrationViewTest, EmptyFieldsAreRefusedWithoutARequest) {
    auto form = open();
    ASSERT_TRUE(driver.tap(*form->registerButton()));
    // The refusal comes as an alert, so the empty request list below is checked only once the form
    // has dealt with the tap.
    ASSERT_TRUE(host.runUntil([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(driver.visibleAlert()->title(), "Failed to the device registration.");
    EXPECT_EQ(driver.visibleAlert()->message(), "Failed Device Registration 1stMessage");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(RegistrationViewTest, ARegisteredDeviceLogsInAndReconnectsWhenTheFormOpens) {
    registerDevice();
    // The form can log in by itself only with a remembered name and password, which registerDevice
    // does not store.
    Identification::rememberLogin("owner@bakery.test", "secret");
    service.setRules(json::array(
        {{{"path", "/api/login"}, {"body", loginReply}},
         {{"path", "/devices/connect"},
          {"body", json::parse(R"({"result":{"session":"dsession-new","name":"Till 1"}})")}}}));
    auto form = open();
    EXPECT_FALSE(form->usernameTextField()->isEnabled());
    EXPECT_EQ(form->usernameTextField()->text(), "owner@bakery.test");
    // No button is tapped here, so the new session can only come from the exchanges started by
    // opening the form.
    ASSERT_TRUE(
        host.runUntil([&] { return Identification::getDeviceSession() == "dsession-new"; }));
    auto connects = requestsTo("/devices/connect");
    ASSERT_EQ(connects.size(), 1u);
    // The key and session are those of the login just made, not the stored rkey-1 and rsession-1,
    // while the device id is the stored D200.
    EXPECT_EQ(connects[0]["query"],
              json::parse(R"([["key","rkey-9"],["session","rsession-9"],["device_id","D200"]])"));
    // The connect reply has no device id, so the label must keep the stored one.
    EXPECT_EQ(form->deviceIdLabel()->text(), "D200");
}

TEST_F(RegistrationViewTest, ClosingTheFormRunsTheCompletionAndIgnoresALateReply) {
    service.setRules(json::array({{{"path", "/api/login"}, {"body", loginReply}, {"delay", 1}}}));
    // Starts as true, so the false checked below must have come from the completion.
    bool registered = true;
    bool done = false;
    SMCloudServices::showRegistrationView([&](bool value) {
        registered = value;
        done = true;
    });
    host.runPending();
    // showRegistrationView is not asked for the form here, so the driver looks it up by its type
    // among the views on screen.
    auto* form = driver.find<SMCloudServicesRegistrationView>(
        test::By::type<SMCloudServicesRegistrationView>());
    ASSERT_TRUE(form);
    ASSERT_TRUE(type(form->usernameTextField(), "owner@bakery.test"));
    ASSERT_TRUE(type(form->passwordTextField(), "secret"));
    ASSERT_TRUE(driver.tap(*form->registerButton()));
    // The service holds the login reply back, so the form closes while the exchange is still under
    // way.
    ASSERT_TRUE(driver.tap(*form->closeButton()));
    ASSERT_TRUE(host.runUntil([&] { return done; }));
    EXPECT_FALSE(registered);
    // Without this wait the test could pass merely because no login was ever sent.
    ASSERT_TRUE(host.runUntil([&] { return requestsTo("/api/login").size() == 1; }));
    // The condition is never true, so the loop runs for the full 1.5 seconds and gives the delayed
    // reply time to arrive.
    host.loop().runUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    // The late reply was a valid login, so an empty key shows that it was dropped and not stored.
    EXPECT_EQ(Identification::getRetailerKey(), "");
}
