// The cash tender screen in the payment container in a real window: keypad keys clicked through
// the X server, the cash checkout recorded by the back-end double.
#include "payment/screens/KLVPaymentCashTenderVC.h"
#include "payment/screens/tests/window/EntryScreenFixture.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/test/ContrastAudit.h"

namespace payment::test {
namespace {

using backenddouble::BackendDouble;
using backenddouble::CheckoutScreenRules;

// Each test starts with the cash screen shown, 10.00 due and nothing typed. A checkout runs in
// three steps: clickKeys builds the received amount, answerSlowly sets the answer and holds it
// back, and tender presses return and lets the answer go. The tests of a lost answer use
// tenderAndLoseTheAnswer in place of all three.
class CashTenderWindowTest : public EntryScreenFixture {
protected:
    void SetUp() override {
        EntryScreenFixture::SetUp();
        logIn();
        cash = KLVPaymentCashTenderVC::cashTenderVC();
        show(cash);
    }

    // Digits fill the amount from the right, in cents: 1, zero and double zero give 0.01, 0.10 and
    // 10.00. A digit's tag is the digit itself, while zero, double zero and clear have constants.
    // A failed ASSERT leaves this helper but not the test that called it.
    void clickKeys(std::initializer_list<int> tags) {
        for (int tag : tags) {
            auto* key = cash->numpad().viewWithTag(tag);
            ASSERT_TRUE(key) << tag;
            ASSERT_TRUE(kit.click(*key)) << tag;
            // Typing changes which keys are enabled, so the effect of one click has to be in
            // before the next key is pressed.
            kit.settle();
        }
    }

    // Expected texts are looked up by key instead of being written out, so the tests don't depend
    // on the wording of the resources.
    std::string text(const char* key) { return KLVSharedLocalizedString(std::string(key)); }

    // Sets the rules, holding the checkout's answer back until `tender` has seen the screen
    // waiting for it, however slowly the test gets there.
    void answerSlowly(std::vector<nlohmann::json> rules) {
        for (auto& rule : rules) {
            // The name has to match the one tender() releases, or the answer would stay held and
            // tender's last wait would fail.
            rule["hold"] = "checkout";
        }
        backend().setRules(rules);
    }

    void tender() {
        ASSERT_TRUE(kit.click(*cash->numpad().keyReturn()));
        kit.settle();
        // This has to be checked while the answer is still held back; after the release the key
        // may already be enabled again, as it is after a failed checkout.
        EXPECT_FALSE(cash->numpad().returnKeyEnabled());
        backend().release("checkout");
        // Before the first overlay has opened there are also none open, hence the check that one
        // was recorded. Overlays of earlier rounds stay in the list: a second tender() in the same
        // test adds overlays[1].
        ASSERT_TRUE(kit.runUntil([&] { return !ui->overlays.empty() && ui->openOverlays() == 0; }));
    }

    // Clicks the button of the alert on screen that has this title, once it is in, and lets the
    // alert fade out.
    void clickAlertButton(const char* key) {
        kit.advance(std::chrono::milliseconds(300));
        auto* alert = kit.window().currentAlert();
        ASSERT_TRUE(alert);
        auto index = alert->panel().indexOfButton(text(key));
        ASSERT_TRUE(index) << key;
        ASSERT_TRUE(kit.click(*alert->panel().button(*index)));
        kit.advance(std::chrono::milliseconds(300));
    }

    // The checkout's answer is lost: the alert that says so comes up instead of a failure.
    void tenderAndLoseTheAnswer(std::vector<nlohmann::json> statusRules) {
        // Types 20.00, more than the 10.00 due, so that the return key is enabled.
        clickKeys({2, KLVNumPad::kTagZero, KLVNumPad::kTagDoubleZeroOther});
        // The checkout rule drops the connection without an answer, and the status rules behind it
        // serve the question asked later from the alert.
        statusRules.insert(statusRules.begin(),
                           nlohmann::json{{"rpc", "checkout"}, {"drop", true}});
        backend().setRules(statusRules);
        ASSERT_TRUE(kit.click(*cash->numpad().keyReturn()));
        ASSERT_TRUE(kit.runUntil([&] { return kit.window().currentAlert() != nullptr; }));
        auto* alert = kit.window().currentAlert();
        EXPECT_EQ(alert->title(), text("TransactionStatusUnclearTitle"));
        EXPECT_EQ(alert->message(), text("TransactionStatusUnclearLostAnswerMessage"));
        EXPECT_TRUE(ui->alerts.empty()) << "not shown as a plain failure";
        // The outcome is unknown, so the overlay has been told neither true nor false.
        EXPECT_FALSE(ui->overlays[0]->success.has_value());
        EXPECT_FALSE(cash->numpad().returnKeyEnabled()) << "no second charge while unknown";
    }

    // The client transaction ids of the checkout and of each status question, in order.
    std::vector<std::string> sentIdentifiers() {
        std::vector<std::string> sent;
        for (const auto& call : backend().calls()) {
            // Joining method and id, as in "checkout <id>", lets one comparison check the order,
            // the number of calls and the ids together.
            sent.push_back(call["method"].get<std::string>() + " " +
                           call["params"]["client_transaction_id"].get<std::string>());
        }
        return sent;
    }

    std::shared_ptr<KLVPaymentCashTenderVC> cash;
};

// Every text of the screen and its container reads at 4.5:1 whether change is due or missing.
TEST_F(CashTenderWindowTest, TheMissingAmountTurnsIntoChangeAsTheReceivedAmountIsTyped) {
    const auto grey = *colorForStyle(18);
    // `shown` is the amount still missing or the change, depending on `caption`; `returnEnabled`
    // also decides which colour both labels must have.
    struct Case {
        std::initializer_list<int> keys;
        const char* received;
        const char* caption;
        const char* shown;
        bool returnEnabled;
    };
    // The cases run in this order on one screen, and each builds on the amount the last one left.
    // 5 gives 0.05 with 9.95 missing, and clear goes back to 0. Then 1, zero and double zero give
    // 10.00 with change 0, and one more zero makes that 100.00 with change 90.00.
    const Case cases[] = {
        {{}, "0", "CashTenderVC_LabelChangeMissing", "10.00", false},
        {{5}, "0.05", "CashTenderVC_LabelChangeMissing", "9.95", false},
        {{KLVNumPad::kTagClearAll}, "0", "CashTenderVC_LabelChangeMissing", "10.00", false},
        {{1, KLVNumPad::kTagZero, KLVNumPad::kTagDoubleZeroOther},
         "10.00",
         "CashTenderVC_LabelChange",
         "0",
         true},
        {{KLVNumPad::kTagZero}, "100.00", "CashTenderVC_LabelChange", "90.00", true},
    };
    for (const auto& c : cases) {
        clickKeys(c.keys);
        SCOPED_TRACE(c.received);
        EXPECT_EQ(cash->receivedAmountLabel().text(), price(c.received));
        EXPECT_EQ(cash->changeLabel().text(), text(c.caption));
        EXPECT_EQ(cash->totalAmountValueLabelCustomItem().text(), price(c.shown));
        auto colour = c.returnEnabled ? tintColor() : grey;
        EXPECT_EQ(cash->changeLabel().textColor(), colour);
        EXPECT_EQ(cash->totalAmountValueLabelCustomItem().textColor(), colour);
        EXPECT_EQ(cash->numpad().returnKeyEnabled(), c.returnEnabled);
        // The keys behind this flag are off as long as the amount is 0, and come on from the first
        // digit, here at 0.05.
        EXPECT_EQ(cash->numpad().nonZeroKeysEnabled(), std::string(c.received) != "0");
        // Comparing with an empty list makes a failure print the texts that are hard to read.
        EXPECT_EQ(platform::ui::test::unreadableTexts(container->viewController()->view()),
                  std::vector<std::string>{});
    }
}

// The due amount includes the tip chosen before.
TEST_F(CashTenderWindowTest, APaidCashCheckoutLeavesForTheNextScreens) {
    manager->checkoutRequest()->setTipAmount(Decimal::parse("1.50"));
    // The tip is set after the screen was shown, so the labels and the return key have to be
    // brought up to date by hand. 10.00 plus 1.50 makes 11.50 due, which the keys below type
    // exactly.
    cash->updateLabelsAndTenderButton();
    step->passThroughParams = {{"flow_ref", "cash-7"}};
    clickKeys({1, 1, 5, KLVNumPad::kTagZero});
    EXPECT_TRUE(cash->numpad().returnKeyEnabled());
    nlohmann::json next = {
        {"ref", "receipt"}, {"type", "receipt"}, {"sections", nlohmann::json::array()}};
    answerSlowly(CheckoutScreenRules::checkout("11", nlohmann::json::array({next})));
    tender();
    ASSERT_TRUE(kit.runUntil([&] { return !step->nextSteps.empty(); }));
    ASSERT_EQ(step->nextSteps[0]->screens().size(), 1u);
    EXPECT_EQ(step->nextSteps[0]->screens()[0]->ref(), "receipt");
    // With screens to follow, the overlay closes without announcing a success; the receipt screen
    // takes over.
    EXPECT_FALSE(ui->overlays[0]->success.has_value());
    EXPECT_TRUE(ui->alerts.empty());
    auto calls = backend().calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0]["method"], "checkout");
    EXPECT_EQ(calls[0]["params"]["payment_type"], 1);
    // What the step controller passes through travels as a parameter of the checkout call itself,
    // next to the payment type.
    EXPECT_EQ(calls[0]["params"]["flow_ref"], "cash-7");
}

TEST_F(CashTenderWindowTest, APaidAnswerWithoutScreensEndsTheCheckoutAsPaid) {
    clickKeys({1, KLVNumPad::kTagZero, KLVNumPad::kTagDoubleZeroOther});
    answerSlowly(CheckoutScreenRules::checkout("11"));
    tender();
    ASSERT_TRUE(kit.runUntil([&] { return !step->directiveActions.empty(); }));
    // The extra second leaves time for the completion to arrive, and for a second one to show up
    // in the count if there were any.
    kit.advance(std::chrono::seconds(1));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(step->directiveActions, std::vector<std::string>{"dismiss"});
    EXPECT_TRUE(step->nextSteps.empty());
    ASSERT_TRUE(manager->checkoutTransaction());
    EXPECT_TRUE(manager->checkoutTransaction()->success());
}

TEST_F(CashTenderWindowTest, AFailedCashCheckoutKeepsTheAmountAndLetsTheMerchantRetry) {
    clickKeys({2, KLVNumPad::kTagZero, KLVNumPad::kTagDoubleZeroOther});
    answerSlowly({BackendDouble::errorRule("checkout", {{"code", 500}, {"message", "down"}})});
    tender();
    // An overlay without an outcome would fail here too, since an empty optional does not equal
    // false.
    EXPECT_EQ(ui->overlays[0]->success, false);
    EXPECT_EQ(ui->alerts.size(), 1u);
    EXPECT_TRUE(cash->numpad().returnKeyEnabled());
    EXPECT_EQ(cash->receivedAmountLabel().text(), price("20.00"));
    EXPECT_TRUE(step->nextSteps.empty());
    EXPECT_EQ(completions, 0);

    // A declined checkout without an error shows no alert.
    answerSlowly(CheckoutScreenRules::checkout("20"));
    tender();
    EXPECT_EQ(ui->overlays[1]->success, false);
    // The count is still that of the first round, so the decline added no alert.
    EXPECT_EQ(ui->alerts.size(), 1u);
    EXPECT_TRUE(cash->numpad().returnKeyEnabled());
}

TEST_F(CashTenderWindowTest, ALostAnswerAsksForTheStatusAndAPaidOneGoesOnAsPaid) {
    nlohmann::json next = {
        {"ref", "receipt"}, {"type", "receipt"}, {"sections", nlohmann::json::array()}};
    // The number says how many times the status is answered as unknown before the final one comes;
    // with 0 the first question already gets "11", paid.
    tenderAndLoseTheAnswer(
        CheckoutScreenRules::statusSeries(0, "11", nlohmann::json::array({next})));
    clickAlertButton("TransactionStatusUnclearCheckButtonTitle");
    ASSERT_TRUE(kit.runUntil([&] { return !step->nextSteps.empty(); }));
    EXPECT_EQ(step->nextSteps[0]->screens()[0]->ref(), "receipt");
    EXPECT_TRUE(manager->checkoutTransaction()->success());
    const std::string id = manager->uniqueCheckoutIdentifier();
    // The status question carries the id of the checkout it asks about, and no second checkout was
    // sent.
    EXPECT_EQ(sentIdentifiers(),
              (std::vector<std::string>{"checkout " + id, "getTransactionStatus " + id}));
    EXPECT_TRUE(ui->alerts.empty());
}

TEST_F(CashTenderWindowTest, AStatusStillUnknownAsksAgainAndClosingEndsOnTheUnknownStatusScreen) {
    tenderAndLoseTheAnswer(CheckoutScreenRules::statusSeries(1, "20"));
    clickAlertButton("TransactionStatusUnclearCheckButtonTitle");
    // The helper has let the first alert fade out, so this waits for the next one; the message
    // tells the two apart.
    ASSERT_TRUE(kit.runUntil([&] { return kit.window().currentAlert() != nullptr; }));
    EXPECT_EQ(kit.window().currentAlert()->message(),
              text("TransactionStatusUnclearStillUnknownMessage"));
    clickAlertButton("TransactionStatusUnclearCloseButtonTitle");
    ASSERT_TRUE(kit.runUntil([&] { return !step->nextSteps.empty(); }));
    EXPECT_EQ(step->nextSteps[0]->screens()[0]->ref(), "failed_transaction_screen");
    EXPECT_EQ(step->nextSteps[0]->screens()[0]->title(), text("TransactionStatusUnclearTitle"));
    // Closing the alert does not settle whether the money was taken, so the amount can't be
    // charged again from here.
    EXPECT_FALSE(cash->numpad().returnKeyEnabled());
    EXPECT_EQ(backend().calls().size(), 2u) << "the checkout once, the status once";
}

TEST_F(CashTenderWindowTest, AFailedStatusLeavesTheAmountForAnotherTry) {
    tenderAndLoseTheAnswer(CheckoutScreenRules::statusSeries(0, "20"));
    clickAlertButton("TransactionStatusUnclearCheckButtonTitle");
    // A known failure makes another charge possible, so the return key coming back marks the end
    // of the status question. No alert and no further screen appear.
    ASSERT_TRUE(kit.runUntil([&] { return cash->numpad().returnKeyEnabled(); }));
    EXPECT_EQ(kit.window().currentAlert(), nullptr);
    EXPECT_TRUE(step->nextSteps.empty());
    EXPECT_EQ(cash->receivedAmountLabel().text(), price("20.00"));
}

} // namespace
} // namespace payment::test
