// The step controller's actions, answers and alerts, against the back-end double over HTTPS.
#include "payment/dialogs/KLVDialogController.h"
#include "payment/dialogs/tests/SignupHarness.h"
#include "payment/forms/QBooleanElement.h"
#include "payment/forms/QEntryElement.h"
#include "payment/model/KLVJSSwitchControl.h"
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
namespace signup = backenddouble::signup;
using nlohmann::json;
using namespace payment::test;

// Drives one step controller through the headless host. Tests call start with a step record, press
// buttons on the current screen, and then read the alert, the opened URLs or the calls kept by the
// double. The members nav and step are null until start has run.
class StepControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        signupBackend().setRules(json::array());
        signupBackend().clearRequests();
        // The opener is process-wide, so TearDown has to take it out again; otherwise later tests
        // would hand their URLs to this test's recorder.
        platform::URLOpener::setShared(opener);
        host.setRootViewController(presenter);
        host.runPending();
    }
    void TearDown() override {
        platform::URLOpener::setShared(nullptr);
        EXPECT_TRUE(host.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
    }

    // May be called several times in one test. A flow that is already showing is dismissed first,
    // so that the presenter is free for the next one, and step then points to the new controller.
    void start(const json& json) {
        if (nav) {
            presenter->dismiss(false);
            host.runPending();
        }
        nav = presentFlow(presenter, stepFrom(json), {webService.get(), nullptr});
        host.advance(std::chrono::seconds(1));
        host.runPending();
        step = nav->currentDialogStepController();
        ASSERT_NE(step, nullptr);
    }
    std::shared_ptr<KLVDialogController> screenController() const {
        return std::dynamic_pointer_cast<KLVDialogController>(step->currentScreenController());
    }
    // Presses a button of the current screen the way its row does.
    void press(const char* ref, const char* action) {
        // The record is made on the spot, so the button need not be part of the screen: a test can
        // press b although the screen lists just go. The ref also serves as the name.
        auto record = KLVJSSignupButton::initWithJson(button(ref, ref, action));
        auto element = std::make_shared<QElement>();
        element->setObject(record);
        screenController()->handleButton(*element);
    }
    ui::AlertView* alert() { return host.window().currentAlert(); }
    // Virtual time stands still while the back end answers, so that no time-out runs out.
    bool answered() {
        return host.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
    }
    // Drains the transfers and the main queue without moving the clock. False means that no alert
    // is up once everything has been answered.
    bool waitForAlert() {
        answered();
        host.runPending();
        return alert() != nullptr;
    }
    json oneScreen(json fields = json::array()) {
        return test::step("s-1",
                          json::array({screen("one", "One", std::move(fields),
                                              json::array({button("go", "Send", "submit_all")}))}));
    }

    ui::HeadlessHost host;
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::shared_ptr<RecordingURLOpener> opener = std::make_shared<RecordingURLOpener>();
    std::unique_ptr<NRVCashierWebService> webService = signupWebService();
    std::shared_ptr<KLVDialogNavigationController> nav;
    std::shared_ptr<KLVDialogStepController> step;
};

TEST_F(StepControllerTest, ActionsAreComparedLowerCased) {
    struct Case {
        const char* action;
        std::vector<std::string> opened;
        std::optional<std::string> alertMessage;
    };
    const Case cases[] = {
        {"TEL:+4930123", {"tel:+4930123"}, std::nullopt},
        {"mailto:Help@Example.com", {"mailto:help@example.com"}, std::nullopt},
        {"delete_owner", {}, std::nullopt},
        {"Fly_Away", {}, "No such button action: fly_away"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The recorder is shared by the cases, so the URL from the case before must go first.
        opener->opened.clear();
        start(oneScreen());
        press("b", c.action);
        EXPECT_EQ(opener->opened, c.opened);
        if (c.alertMessage) {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alert()->title(), "Error");
            EXPECT_EQ(alert()->message(), *c.alertMessage);
            // The alert is closed and given a second to leave, so that the next case does not find
            // it still showing.
            alert()->pressButton(0);
            host.advance(std::chrono::seconds(1));
        } else {
            host.advance(std::chrono::seconds(1));
            EXPECT_EQ(alert(), nullptr);
        }
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
}

TEST_F(StepControllerTest, AServerErrorMarksItsFieldsAndShowsTheirMessagesUnderTheAlertMessage) {
    // The middle field has an empty message on purpose: it must be marked invalid like the others,
    // yet add no line to the alert.
    signupBackend().setRules(json::array(
        {signup::refusedStep(42, "Check your entries", "M",
                             json::array({{{"field_ref", "email"}, {"message", "A"}},
                                          {{"field_ref", "name"}, {"message", ""}},
                                          {{"field_ref", "city"}, {"message", "B"}}}))}));
    start(oneScreen(json::array(
        {textField("email", "E-mail"), textField("name", "Name"), textField("city", "City")})));
    auto email = std::dynamic_pointer_cast<QEntryElement>(
        screenController()->root()->elementWithKey("email"));
    email->setTextValue(std::string("ann@example"));
    press("go", "submit_all");
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->title(), "Check your entries");
    // The alert's own message comes first, then a blank line, then the field messages one to a
    // line. With M, A, an empty text and B this gives M, a blank line, A and B.
    EXPECT_EQ(alert()->message(), "M\n\nA\nB");
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "Okay");
    for (const char* key : {"email", "name", "city"}) {
        auto entry = std::dynamic_pointer_cast<QEntryElement>(
            screenController()->root()->elementWithKey(key));
        EXPECT_TRUE(entry->enforceInvalidInput()) << key;
        EXPECT_FALSE(entry->isValidInput()) << key;
    }
    // The refusal must leave the flow as it was: same screen, same step controller, and the typed
    // text still in its field.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(email->textValue(), "ann@example");
    EXPECT_EQ(nav->currentDialogStepController(), step);
}

TEST_F(StepControllerTest, AnUnreadableAnswerShowsTheAlertAndKeepsTheScreen) {
    signupBackend().setRules(json::array({signup::unreadable("getNextStep")}));
    start(oneScreen(json::array({textField("email", "E-mail")})));
    std::dynamic_pointer_cast<QEntryElement>(screenController()->root()->elementWithKey("email"))
        ->setTextValue(std::string("ann@example.com"));
    press("go", "submit_all");
    ASSERT_TRUE(waitForAlert());
    // The wording is left open here; the test asks just that there is some text.
    EXPECT_FALSE(alert()->message().empty());
    EXPECT_EQ(nav->currentDialogStepController(), step);
    // The entry must also survive in the data of the first screen, not merely in the visible
    // field.
    EXPECT_EQ((*step->dataArray()[0])["email"], "ann@example.com");
}

TEST_F(StepControllerTest, ALateAnswerAfterTheStepLeftOnlyClosesTheOverlay) {
    signupBackend().setRules(json::array({signup::slow(
        signup::nextStep(
            test::step("s-2", json::array({screen("next", "Next", json::array(), json::array())}))),
        0.5)}));
    start(oneScreen());
    press("go", "submit_all");
    // Waits until the double has recorded the request, while the slow rule still holds back the
    // answer. This puts the change of step below between the two.
    ASSERT_TRUE(host.runUntil([] { return callsOf("getNextStep") == 1; }));
    auto replacement = KLVDialogStepController::initWithStep(stepFrom(oneScreen()));
    // The current step, the delegate and the view controllers are all switched over, so that the
    // navigation controller no longer leads to the old step.
    nav->setCurrentDialogStepController(replacement);
    nav->setDelegate(replacement);
    nav->setViewControllers({replacement->currentScreenController()}, false);
    // Taken before the reset, because it is the means of seeing whether the old controller is
    // really destroyed.
    std::weak_ptr<KLVDialogStepController> gone = step;
    step.reset();
    host.runPending();
    // If the open request held the controller strongly, it would still be alive here and the rest
    // would not test a late answer to a step that has gone.
    ASSERT_TRUE(gone.expired());
    ASSERT_TRUE(answered());
    host.advance(std::chrono::seconds(2));
    // The answer carried step s-2; finding the replacement still in place shows that it was not
    // applied.
    EXPECT_EQ(nav->currentDialogStepController(), replacement);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(StepControllerTest, PayForReaderSendsTheCardThenSubmitsWithTheTransactionCode) {
    signupBackend().setRules(json::array(
        {signup::purchase("TX-9"),
         signup::nextStep(test::step(
             "s-2", json::array({screen("thanks", "Thanks", json::array(), json::array())})))}));
    start(oneScreen(json::array({textField("email", "E-mail")})));
    (*step->dataArray()[0])["credit_card"] = {
        {"number", "4111111111111111"}, {"cvv", "123"}, {"name", "Ann"}, {"expiration", "12/30"}};
    std::dynamic_pointer_cast<QEntryElement>(screenController()->root()->elementWithKey("email"))
        ->setTextValue(std::string("ann@example.com"));
    press("pay_reader_7", "PAY_FOR_READER");
    // Two requests follow one another, and the transfer count may touch zero between them. Waiting
    // for the step to change covers both, where a single wait for no transfers could stop after
    // the purchase.
    bool replaced = host.runUntil([&] {
        answered();
        return nav->currentDialogStepController() != step;
    });
    ASSERT_TRUE(replaced);
    auto purchase = lastParamsOf("ecommerceCheckout");
    EXPECT_EQ(purchase["card"], json({{"name", "Ann"},
                                      {"number", "4111111111111111"},
                                      {"cvv", "123"},
                                      {"expiration", "12/30"}}));
    // The item id is the button's ref without its leading pay_, so pay_reader_7 buys one reader_7.
    EXPECT_EQ(purchase["price_items"], json::array({{{"id", "reader_7"}, {"quantity", 1}}}));
    EXPECT_EQ(purchase["session_id"], "s-1");
    // The comparison is exact, so it also shows that the card is not sent along with the form. The
    // transaction code is the one the purchase returned.
    EXPECT_EQ(lastParamsOf("getNextStep")["signup_form"],
              json({{"email", "ann@example.com"},
                    {"transaction_code", "TX-9"},
                    {"buttons_pressed", {{"pay_reader_7", true}}}}));
}

TEST_F(StepControllerTest, AFailedPurchaseShowsItsAlertAndAsksForNoStep) {
    signupBackend().setRules(
        json::array({signup::refusedPurchase(7, "Declined", "The card was declined.")}));
    start(oneScreen());
    (*step->dataArray()[0])["credit_card"] = {{"number", "4000000000000002"}, {"cvv", "999"}};
    press("pay_reader_7", "pay_for_reader");
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), "The card was declined.");
    // By now the transfers are drained, so a step request sent after the refusal would have been
    // counted.
    EXPECT_EQ(callsOf("getNextStep"), 0u);
    EXPECT_EQ(nav->currentDialogStepController(), step);
}

TEST_F(StepControllerTest, AConfirmedButtonRunsOnlyAfterItsAlertIsConfirmed) {
    start(oneScreen());
    auto record = KLVJSSignupButton::initWithJson(
        {{"ref", "tel"},
         {"name", "Call"},
         {"action", "tel:110"},
         {"confirmation",
          {{"show", 1},
           {"notification", {{"title", "Call us?"}, {"message", "Now"}}},
           {"ok_text", "Call"},
           {"cancel_text", "No"}}}});
    ASSERT_NE(record, nullptr);
    // Button 0 is No and button 1 is Call, so the index equals the number of URLs expected. The
    // list needs no clearing between rounds, because the first round opens nothing, and No has to
    // come first for that reason.
    for (long pressed : {0L, 1L}) {
        SCOPED_TRACE(pressed);
        step->handleSignupButton(record, true);
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alert()->title(), "Call us?");
        EXPECT_EQ(alert()->buttonTitleAtIndex(0), "No");
        EXPECT_EQ(alert()->buttonTitleAtIndex(1), "Call");
        alert()->pressButton(pressed);
        host.advance(std::chrono::seconds(1));
        EXPECT_EQ(opener->opened.size(), static_cast<size_t>(pressed));
    }
}

TEST_F(StepControllerTest, ASwitchSendsItsDirectiveWithItsRefAndNewState) {
    start(test::step(
        "s-1", json::array({{{"type", "information"},
                             {"ref", "info"},
                             {"text", "Stay informed"},
                             {"switch_control",
                              {{"ref", "newsletter"},
                               {"text", "Newsletter"},
                               {"default_value", 0},
                               {"directive", {{"action", "toggle"}, {"params", {{"a", 1}}}}}}}}})));
    std::shared_ptr<QBooleanElement> toggle;
    for (const auto& element : screenController()->root()->allElements()) {
        // Keeps the first switch found and passes over the remaining elements.
        toggle = toggle ? toggle : std::dynamic_pointer_cast<QBooleanElement>(element);
    }
    ASSERT_NE(toggle, nullptr);
    for (bool on : {true, false}) {
        // The new state is set before the action runs, since the action reads it from the element
        // to fill in the directive.
        toggle->setBoolValue(on);
        screenController()->performAction("handleSwitch:", *toggle);
        auto control = std::dynamic_pointer_cast<KLVJSSwitchControl>(toggle->object());
        ASSERT_NE(control->directive()->params(), nullptr);
        // The directive's own parameter a stays and the switch's ref and state are added. The
        // second round runs on the same directive and must overwrite true with false.
        EXPECT_EQ(*control->directive()->params(),
                  json({{"a", 1}, {"switch_ref", "newsletter"}, {"switch_value", on}}));
    }
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "a plain step controller ignores directives";
}

TEST_F(StepControllerTest, PlaceholdersTakeTheValuesEnteredSoFar) {
    const json values = {{"first_name", "Ann"},
                         {"agreed", true},
                         {"age", 41},
                         {"card", {{"number", "4111"}}},
                         {"sly", "%age%"}};
    // A name without a value, an empty name and an object each fill in as nothing. A lone percent
    // sign and a pair around text with spaces stay as written. Filling is a single pass: the value
    // of sly is itself %age%, and it is not replaced again by 41.
    const std::pair<const char*, const char*> cases[] = {
        {"Hello %first_name%!", "Hello Ann!"},
        {"Hello %last_name%!", "Hello !"},
        {"100% sure", "100% sure"},
        {"50 % and % 20", "50 % and % 20"},
        {"a%%b", "ab"},
        {"%agreed% %age% [%card%]", "true 41 []"},
        {"%sly%", "%age%"},
        {"%first_name% and %first_name%", "Ann and Ann"},
    };
    for (const auto& [text, filled] : cases) {
        EXPECT_EQ(KLVDialogController::parsedStringForFormatString(text, values), filled) << text;
    }
    // With no values at all the text comes back unchanged, unlike an unknown name among other
    // values, which becomes empty.
    EXPECT_EQ(KLVDialogController::parsedStringForFormatString("%x%", json::object()), "%x%");
}

} // namespace
} // namespace payment
