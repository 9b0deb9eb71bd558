// The receipt request screen in the payment container in a real window: addresses typed through
// the X server, the send button's directive read back from the step controller.
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/tests/RecordingAnalytics.h"
#include "payment/screens/KLVPaymentReceiptRequestVC.h"
#include "payment/screens/tests/window/EntryScreenFixture.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/test/ContrastAudit.h"

namespace payment::test {
namespace {

using nlohmann::json;

// Builds the server's record for the screen. Both fields are optional, so an empty one does not
// make the entry invalid; the send button is left out on request to test a screen that cannot
// send.
json receiptScreen(bool withSendButton) {
    json local = {{"country_code", "at"},
                  {"country_prefix", "43"},
                  {"international_dial_prefix", "00"},
                  {"national_trunk", "0"},
                  {"mobile_prefix_regex", "6[5-9][0-9]"},
                  {"subscriber_number_length_min", 7},
                  {"subscriber_number_length_max", 8}};
    json email = {{"ref", "email"},
                  {"type", "text"},
                  {"placeholder_text", "E-mail"},
                  {"validation",
                   {{"optional", 1},
                    {"regex", "^[^@ ]+@[^@ ]+[.][a-z]+$"},
                    {"regex_during_typing", "^[^ ]*$"}}}};
    // While typing, only digits, plus and space are let in; whether the number fits the country is
    // decided by phone_spec, where the local country is also the only one listed.
    json phone = {
        {"ref", "phone"},
        {"type", "text"},
        {"placeholder_text", "Mobile number"},
        {"validation",
         {{"optional", 1},
          {"regex_during_typing", "^[0-9+ ]*$"},
          {"phone_spec", {{"local_country", local}, {"countries", json::array({local})}}}}}};
    json buttons = json::array({{{"ref", "skip_receipt_button"}, {"name", "Skip"}}});
    if (withSendButton) {
        // The directive already carries tx_code; the tests expect the entered email or phone to be
        // added beside it.
        buttons.push_back({{"ref", "send_success_receipt_button"},
                           {"name", "Send receipt"},
                           {"directive",
                            {{"action", "api_call"},
                             {"method", "requestreceipt"},
                             {"params", {{"tx_code", "TC-4711"}}}}}});
    }
    // The braces around email and phone make a JSON array, since neither element is a pair that
    // starts with a string.
    return {{"ref", "receipt"},
            {"type", "receipt"},
            {"title", "Receipt"},
            {"supp_info", {{"message_text_1", "Payment successful"}}},
            {"sections", json::array({{{"ref", "receipt_section"}, {"fields", {email, phone}}}})},
            {"buttons", buttons}};
}

class ReceiptRequestWindowTest : public EntryScreenFixture {
protected:
    // Logs in before the screen is created, then keeps the controller in receipt so that tests can
    // reach its fields and button.
    void showReceipt(bool withSendButton = true) {
        logIn();
        json record = receiptScreen(withSendButton);
        auto screen =
            std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&record));
        ASSERT_TRUE(screen);
        receipt = KLVPaymentReceiptRequestVC::dialogControllerWithScreen(screen, step);
        show(receipt);
    }

    // The click gives the field the keyboard focus, without which the typed keys would not reach
    // it. Later typing in the same field can go straight through kit.type.
    void typeInto(platform::ui::TextField& field, const std::string& text) {
        ASSERT_TRUE(kit.click(field));
        ASSERT_TRUE(kit.type(text));
        kit.settle();
    }

    // The parameters the send button carried to the step controller.
    json sentParameters() {
        // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The check
        // after it returns a null json on timeout, so back() is never called on an empty list.
        EXPECT_TRUE(kit.runUntil([&] { return !step->handledButtons.empty(); }));
        if (step->handledButtons.empty()) {
            return json();
        }
        EXPECT_EQ(step->handledButtons.back()->ref(), "send_success_receipt_button");
        return step->handledButtons.back()->directive()->paramsMutableCopy();
    }

    std::shared_ptr<KLVPaymentReceiptRequestVC> receipt;
};

TEST_F(ReceiptRequestWindowTest, AnEmailAloneIsSentWithoutAPhone) {
    // Created before the screen is shown, since the first line expected from it is the one for
    // showing the screen.
    RecordingAnalytics analytics;
    showReceipt();
    EXPECT_FALSE(receipt->okButton().isEnabled());
    typeInto(receipt->emailTextField(), "ada@example");
    EXPECT_FALSE(receipt->okButton().isEnabled());
    ASSERT_TRUE(kit.type(".com"));
    kit.settle();
    EXPECT_TRUE(receipt->okButton().isEnabled());
    ASSERT_TRUE(kit.click(receipt->okButton()));
    auto params = sentParameters();
    // Compares the whole object, so an empty phone entry sent along would fail too.
    EXPECT_EQ(params, (json{{"tx_code", "TC-4711"}, {"email", "ada@example.com"}}));
    EXPECT_EQ(analytics.lines, (std::vector<std::string>{"screen 18", "event 7 22 "}));
}

TEST_F(ReceiptRequestWindowTest, ReturnMovesToThePhoneWhichIsSentInTheValidatorsForm) {
    showReceipt();
    // Typing a letter and deleting it leaves the email touched but empty. Being optional, it must
    // neither stop Return from moving on nor appear among the parameters.
    typeInto(receipt->emailTextField(), "x");
    ASSERT_TRUE(kit.key("BackSpace"));
    ASSERT_TRUE(kit.key("Return"));
    kit.settle();
    EXPECT_TRUE(receipt->phoneTextField().isFirstResponder());
    // The trunk 0 is dropped, 660 matches the mobile prefix pattern and 1234567 has the minimum of
    // 7 digits; with 00 and 43 in front the result is 00436601234567.
    ASSERT_TRUE(kit.type("0660 1234567"));
    ASSERT_TRUE(kit.key("Return"));
    auto params = sentParameters();
    EXPECT_EQ(params, (json{{"tx_code", "TC-4711"}, {"phone", "00436601234567"}}));
}

TEST_F(ReceiptRequestWindowTest, ARefusedKeystrokeShakesTheFieldAndChangesNothing) {
    showReceipt();
    typeInto(receipt->emailTextField(), "ada");
    // Clears animations left from focusing and typing, so one found afterwards comes from the
    // refused space.
    receipt->emailTextField().layer().removeAllAnimations();
    ASSERT_TRUE(kit.type(" "));
    kit.settle();
    EXPECT_EQ(receipt->emailTextField().text(), "ada");
    EXPECT_NE(receipt->emailTextField().layer().animationForKey("transform"), nullptr);
}

// An address left unfinished is marked in the warning colour, which still reads at 4.5:1.
TEST_F(ReceiptRequestWindowTest, AnEmailLeftInvalidIsMarkedInAColourThatReads) {
    showReceipt();
    // "ada" passes the typing pattern but has no @, so it becomes invalid only when Return ends
    // the entry.
    typeInto(receipt->emailTextField(), "ada");
    ASSERT_TRUE(kit.key("Return"));
    kit.settle();
    EXPECT_EQ(receipt->emailTextField().textColor(), *colorForStyle(10));
    // Audits the whole container's view, not just the field, and expects an empty list of
    // unreadable texts.
    EXPECT_EQ(platform::ui::test::unreadableTexts(container->viewController()->view()),
              std::vector<std::string>{});
}

// A number the merchant's country does not know is confirmed first; confirmed, it goes as typed.
TEST_F(ReceiptRequestWindowTest, AnInvalidPhoneBringsTheConfirmationAlert) {
    showReceipt();
    // Digits pass the typing pattern, so the text stays and the button can be clicked, but 12345
    // has neither the trunk 0 nor a mobile prefix.
    typeInto(receipt->phoneTextField(), "12345");
    ASSERT_TRUE(kit.click(receipt->okButton()));
    ASSERT_TRUE(kit.runUntil([&] { return kit.window().currentAlert() != nullptr; }));
    auto* alert = kit.window().currentAlert();
    EXPECT_EQ(alert->tag(), KLVPaymentReceiptRequestVC::kPhoneAlertTag);
    // Checked while the alert is still open: nothing may be sent before the user confirms.
    EXPECT_TRUE(step->handledButtons.empty());
    alert->pressButton(alert->firstOtherButtonIndex());
    kit.advance(std::chrono::seconds(1));
    auto params = sentParameters();
    EXPECT_EQ(params["phone"], "12345");
    EXPECT_FALSE(params.contains("email"));
}

TEST_F(ReceiptRequestWindowTest, WithoutASendButtonNothingCanBeSent) {
    showReceipt(false);
    // This same address enables the button in the first test, so only the absent send button can
    // explain why it stays disabled.
    typeInto(receipt->emailTextField(), "ada@example.com");
    EXPECT_FALSE(receipt->okButton().isEnabled());
    EXPECT_TRUE(receipt->navigationItem().rightBarButtonItem());
}

} // namespace
} // namespace payment::test
