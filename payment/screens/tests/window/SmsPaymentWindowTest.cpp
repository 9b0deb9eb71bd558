// The text-message payment screen in the payment container in a real window: the number typed
// through the X server, the send, status series and cancellation answered by the back-end double
// on the virtual clock.
#include "payment/screens/KLVPaymentSmsEntryViewController.h"
#include "payment/screens/tests/window/EntryScreenFixture.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/ReferenceImage.h"

namespace payment::test {
namespace {

using backenddouble::BackendDouble;
using backenddouble::CheckoutScreenRules;
using nlohmann::json;

// Builds the screen description from the shared fixture and overrides what the tests rely on: the
// reference, the title and the text shown once the message is sent. The last cast gives null if
// readJson builds some other kind of screen.
std::shared_ptr<KLVJSSignupScreen> smsScreen() {
    std::ifstream in(std::string(TILL_SOURCE_DIR) +
                     "/payment/model/tests/fixtures/screens/sms_entry.json");
    auto screen = json::parse(in, nullptr, false);
    screen["ref"] = "sms";
    screen["title"] = "Pay by text message";
    screen["supp_info"]["text_sent"] = "Text message sent";
    // A reference into the parsed document, so the two bounds below change the screen itself. They
    // have to be set before the country is copied into the list further down, or the list would
    // hold the fixture's old lengths. With 7 to 8 digits, 06601234567 counts as valid and 06601
    // does not.
    auto& local = screen["sections"][0]["fields"][0]["validation"]["phone_spec"]["local_country"];
    local["subscriber_number_length_min"] = 7;
    local["subscriber_number_length_max"] = 8;
    // The validator knows the countries of the list; the local one is among them.
    screen["sections"][0]["fields"][0]["validation"]["phone_spec"]["countries"] =
        json::array({local});
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&screen));
}

// A list holding one receipt screen without sections. The double hands it out with a paid status,
// and the tests recognise it in step->nextSteps by its reference.
json nextScreens() {
    return json::array({{{"ref", "receipt"}, {"type", "receipt"}, {"sections", json::array()}}});
}

// Shows the entry screen for a logged-in merchant and gives the tests helpers for each stage:
// type, send, check, cancel. A failed ASSERT in a void helper leaves that helper and not the test,
// so the expectations after it still run.
class SmsPaymentWindowTest : public EntryScreenFixture {
protected:
    void SetUp() override {
        EntryScreenFixture::SetUp();
        logIn();
        manager->updateUniqueCheckoutIdentifier();
        // The controller is built over `step`, through which the tests pass extra parameters in
        // and read the next screens out.
        sms = KLVPaymentSmsEntryViewController::dialogControllerWithScreen(smsScreen(), step);
        show(sms);
    }

    // The texts of the container and its screen that read below 4.5:1.
    std::vector<std::string> unreadable() {
        return platform::ui::test::unreadableTexts(container->viewController()->view());
    }

    // The click gives the field the keyboard focus. Nothing is cleared first, so a second call
    // appends: 06601 and then 234567 leave 06601234567.
    void typeNumber(const std::string& number) {
        ASSERT_TRUE(kit.click(sms->textFieldPhone()));
        ASSERT_TRUE(kit.type(number));
        kit.settle();
    }

    // Looked up afresh on each call because the screen drops the item once the number is sent;
    // null then means that no send is on offer.
    platform::ui::BarButtonItem* sendItem() {
        return sms->navigationItem().rightBarButtonItem().get();
    }

    // Sends the number typed, the back end answering with `status`.
    void send(const std::string& status) {
        // The rules must be in place before Return, which starts the request.
        backend().setRules(CheckoutScreenRules::checkout(status));
        ASSERT_TRUE(kit.key("Return"));
        // Both halves are needed: before the first overlay appears the open count is 0 as well,
        // and that half alone would end the wait before the send has begun. This works for the
        // first send of a test, as the list of overlays keeps the closed ones.
        ASSERT_TRUE(kit.runUntil([&] { return !ui->overlays.empty() && ui->openOverlays() == 0; }));
        kit.advance(std::chrono::seconds(1));
    }

    // Counts over the whole call log of the test. setRules leaves earlier calls in it, so the
    // checkout stays there too and has to be filtered out by method.
    size_t statusRequests() const {
        size_t count = 0;
        for (const auto& call : backend().calls()) {
            count += call["method"] == "getTransactionStatus" ? 1 : 0;
        }
        return count;
    }

    // Every request sent has had its answer.
    bool answered() {
        // Settling first lets work already due start or finish its transfer before the count is
        // read. Zero also holds when no request has been made yet, so callers that expect one pair
        // this with a count of requests or polls.
        kit.settle();
        return platform::HttpsClient::transfersInFlight() == 0;
    }

    // A cancel while the status is checked acts at the next status answer, whether that request
    // is on its way or waits for its second to come: time moves only while nothing is in flight.
    bool cancelled() {
        // Three rounds are the bound: a cancel that does not act makes the last wait fail instead
        // of looping on. Each round waits for the running request to be answered, then lets one
        // second pass so that the next poll falls due.
        for (int poll = 0; poll < 3 && step->nextSteps.empty(); ++poll) {
            if (!kit.runUntil([&] { return answered(); })) {
                return false;
            }
            // Asked again because the answer just awaited may already have brought the next
            // screens, and then the clock should stay where it is.
            if (step->nextSteps.empty()) {
                kit.advance(std::chrono::seconds(1));
            }
        }
        return kit.runUntil([&] { return !step->nextSteps.empty(); });
    }

    // Needs the Sent state, where the bottom button is visible, and the status rules already set.
    // It returns as soon as the first request is recorded; the answer may still be on its way.
    void checkStatus() {
        ASSERT_TRUE(kit.click(sms->buttonBottom()));
        ASSERT_TRUE(kit.runUntil([&] { return statusRequests() >= 1; }));
    }

    std::shared_ptr<KLVPaymentSmsEntryViewController> sms;
};

TEST_F(SmsPaymentWindowTest, ShortInvalidNumbersCannotBeSentAndAValidOneIsSentSanitised) {
    ASSERT_TRUE(sendItem());
    EXPECT_FALSE(sendItem()->isEnabled());
    EXPECT_TRUE(sms->buttonBottom().isHidden());
    typeNumber("06601");
    EXPECT_FALSE(sendItem()->isEnabled());
    // Style 19 marks a number that cannot be sent yet, style 18 below a valid one.
    EXPECT_EQ(sms->textFieldPhone().textColor(), *colorForStyle(19));
    EXPECT_EQ(unreadable(), std::vector<std::string>{}) << "a number not yet valid";
    typeNumber("234567");
    EXPECT_TRUE(sendItem()->isEnabled());
    EXPECT_EQ(sms->textFieldPhone().textColor(), *colorForStyle(18));
    // Set before the send, since the parameters travel inside the checkout request, where flow_ref
    // is looked up below.
    step->passThroughParams = {{"flow_ref", "sms-3"}};
    send("30");
    EXPECT_EQ(sms->currentState(), KLVPaymentSmsEntryViewController::Sent);
    // Status 30 moves the screen to Sent: the send item goes, the field locks, and the bottom
    // button appears as the way to check.
    EXPECT_FALSE(sendItem());
    EXPECT_FALSE(sms->textFieldPhone().isEnabled());
    EXPECT_FALSE(sms->buttonBottom().isHidden());
    EXPECT_EQ(sms->buttonBottom().title(platform::ui::ControlState::Normal), "Check");
    EXPECT_EQ(sms->labelStatus().text(), "Text message sent");
    ASSERT_TRUE(sms->navigationItem().leftBarButtonItem());
    auto calls = backend().calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0]["params"]["payment_type"], 8);
    // The leading 0 gives way to 0043, so 06601234567 goes out as 00436601234567.
    EXPECT_EQ(calls[0]["params"]["customer_mobile_phone"], "00436601234567");
    EXPECT_EQ(calls[0]["params"]["flow_ref"], "sms-3");
}

// Neither paid nor pending: the text message did not go out.
TEST_F(SmsPaymentWindowTest, ASendAnsweredWithAnotherStatusShowsAnAlertAndStaysEditable) {
    typeNumber("06601234567");
    send("20");
    EXPECT_EQ(sms->currentState(), KLVPaymentSmsEntryViewController::Entering);
    EXPECT_EQ(ui->alerts.size(), 1u);
    // The overlay's success is an optional: here it must hold false, a known failure, while a lost
    // answer leaves it empty.
    EXPECT_EQ(ui->overlays[0]->success, false);
    EXPECT_TRUE(sms->textFieldPhone().isEnabled());
}

// The send's answer is lost: the message may have gone out, so the screen goes on as sent, says
// the outcome is unknown and offers the status check, never a second send.
TEST_F(SmsPaymentWindowTest, ALostSendAnswerGoesOnAsSentAndTheStatusTellsWhatBecameOfIt) {
    typeNumber("06601234567");
    // The double receives the checkout, which therefore appears in its log, but its answer does
    // not arrive. The steps of send() are spelled out here because that helper installs rules that
    // do answer.
    backend().setRules(json::array({json{{"rpc", "checkout"}, {"drop", true}}}));
    ASSERT_TRUE(kit.key("Return"));
    ASSERT_TRUE(kit.runUntil([&] { return !ui->overlays.empty() && ui->openOverlays() == 0; }));
    kit.advance(std::chrono::seconds(1));
    EXPECT_EQ(sms->currentState(), KLVPaymentSmsEntryViewController::Sent);
    EXPECT_TRUE(ui->alerts.empty()) << "not shown as a plain failure";
    EXPECT_FALSE(ui->overlays[0]->success.has_value());
    EXPECT_EQ(sms->labelStatus().text(),
              KLVSharedLocalizedString(std::string("TransactionStatusUnclearLostAnswerMessage")));
    EXPECT_FALSE(sendItem()) << "no second send";
    EXPECT_FALSE(sms->textFieldPhone().isEnabled());

    // The first argument is the number of answers that come before the final status. With 0 the
    // very first answer is 11, so one request is enough.
    backend().setRules(CheckoutScreenRules::statusSeries(0, "11", nextScreens()));
    checkStatus();
    ASSERT_TRUE(kit.runUntil([&] { return !step->nextSteps.empty(); }));
    EXPECT_EQ(step->nextSteps[0]->screens()[0]->ref(), "receipt");
    auto calls = backend().calls();
    // Exactly one checkout and one status request. The shared client_transaction_id is what ties
    // the question to the payment whose answer was lost.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["method"], "checkout");
    EXPECT_EQ(calls[1]["params"]["client_transaction_id"],
              calls[0]["params"]["client_transaction_id"]);
}

TEST_F(SmsPaymentWindowTest, AStatusSeriesMakesSixteenRequestsOneSecondApart) {
    typeNumber("06601234567");
    send("30");
    // Without a final status no answer settles the payment, so the series runs to its own limit.
    backend().setRules(CheckoutScreenRules::statusSeries(0, ""));
    checkStatus();
    EXPECT_EQ(sms->currentState(), KLVPaymentSmsEntryViewController::Checking);
    EXPECT_EQ(ui->openOverlays(), 1);
    // checkStatus made request 1; the 15 rounds, made = 1 to 15, each see one more, up to 16.
    for (size_t made = 1; made < 16; ++made) {
        // The clock may move only after the answer has been handled, which the poll count
        // confirms; otherwise the second would be measured from too early a moment.
        ASSERT_TRUE(kit.runUntil([&] { return answered() && sms->pollCount() == int64_t(made); }));
        // Brackets the interval: at 990 ms the count is unchanged, at 1010 ms there is one more
        // request.
        kit.advance(std::chrono::milliseconds(990));
        EXPECT_EQ(statusRequests(), made);
        kit.advance(std::chrono::milliseconds(20));
        ASSERT_TRUE(kit.runUntil([&] { return statusRequests() == made + 1; })) << made;
    }
    ASSERT_TRUE(kit.runUntil(
        [&] { return sms->currentState() == KLVPaymentSmsEntryViewController::Sent; }));
    // Three more seconds would be room for further polls; the count staying at 16 shows that the
    // series has really ended. The poll count is back at 0 and the button enabled, ready for
    // another check.
    kit.advance(std::chrono::seconds(3));
    EXPECT_EQ(statusRequests(), 16u);
    EXPECT_EQ(ui->openOverlays(), 0);
    EXPECT_TRUE(sms->buttonBottom().isEnabled());
    EXPECT_EQ(sms->pollCount(), 0);
}

TEST_F(SmsPaymentWindowTest, APaidStatusMovesOnToTheNextScreens) {
    typeNumber("06601234567");
    send("30");
    // Two answers without an outcome and then 11, which makes three requests in all.
    backend().setRules(CheckoutScreenRules::statusSeries(2, "11", nextScreens()));
    checkStatus();
    for (int i = 0; i < 3 && step->nextSteps.empty(); ++i) {
        // Each round waits for request i + 1 and its answer before the clock moves, so the
        // requests cannot run ahead of the count.
        ASSERT_TRUE(kit.runUntil([&] { return statusRequests() == size_t(i + 1) && answered(); }));
        kit.advance(std::chrono::seconds(1));
    }
    ASSERT_TRUE(kit.runUntil([&] { return !step->nextSteps.empty(); }));
    EXPECT_EQ(step->nextSteps[0]->screens()[0]->ref(), "receipt");
    EXPECT_EQ(statusRequests(), 3u);
    EXPECT_EQ(ui->openOverlays(), 0);
}

// Cancel while a status request runs acts at its answer; the back end had already been paid.
TEST_F(SmsPaymentWindowTest, ALateCancelOfAPaidPaymentShowsTheNotCancelledAlert) {
    typeNumber("06601234567");
    send("30");
    auto rules = CheckoutScreenRules::statusSeries(0, "");
    // The status answer waits for the cancel, however slowly the test gets there.
    rules[0]["hold"] = "status";
    // The cancel itself is answered with status 11 and the next screens: the payment went through
    // before the cancel arrived.
    rules.push_back(CheckoutScreenRules::cancel("11", nextScreens()));
    backend().setRules(rules);
    checkStatus();
    ASSERT_TRUE(sms->navigationItem().leftBarButtonItem());
    // With the status answer held back, the cancel can only be noted: the flag is set and the left
    // item disabled, so it cannot be pressed twice. The cancelCheckout request follows once the
    // answer is released.
    sms->cancel();
    EXPECT_TRUE(sms->shouldCancelTransaction());
    EXPECT_FALSE(sms->navigationItem().leftBarButtonItem()->isEnabled());
    backend().release("status");
    ASSERT_TRUE(kit.runUntil([&] { return !step->nextSteps.empty(); }));
    kit.advance(std::chrono::seconds(2));
    // Two more seconds bring no second status request, so the cancel has ended the series.
    EXPECT_EQ(statusRequests(), 1u);
    auto calls = backend().calls();
    EXPECT_EQ(calls.back()["method"], "cancelCheckout");
    auto* alert = kit.window().currentAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(),
              KLVSharedLocalizedString(std::string("ZUDPaymentVisaVCNotCancelledAlertTitle")));
    EXPECT_EQ(ui->openOverlays(), 0);
}

TEST_F(SmsPaymentWindowTest, EachStateMatchesItsReference) {
    typeNumber("06601234567");
    kit.advance(std::chrono::seconds(1));
    EXPECT_TRUE(platform::ui::test::matchesReference(
        kit.snapshotPNG(), "payment/screens/tests/references/sms-entering.png"));
    EXPECT_EQ(unreadable(), std::vector<std::string>{}) << "sms-entering";
    send("30");
    EXPECT_TRUE(platform::ui::test::matchesReference(
        kit.snapshotPNG(), "payment/screens/tests/references/sms-sent.png"));
    EXPECT_EQ(unreadable(), std::vector<std::string>{}) << "sms-sent";
    backend().setRules(CheckoutScreenRules::statusSeries(0, ""));
    checkStatus();
    // Waiting for the answer before moving the clock puts the picture at the same point of the
    // series in each run.
    ASSERT_TRUE(kit.runUntil([&] { return answered(); }));
    kit.advance(std::chrono::seconds(1));
    EXPECT_TRUE(platform::ui::test::matchesReference(
        kit.snapshotPNG(), "payment/screens/tests/references/sms-checking.png"));
    EXPECT_EQ(unreadable(), std::vector<std::string>{}) << "sms-checking";
    // Ends the series that is still running, and the wait below sees the cancel through before the
    // test is torn down.
    sms->cancel();
    ASSERT_TRUE(cancelled());
}

} // namespace
} // namespace payment::test
