// The checkout's step controller in the payment container: its screen table, directives,
// pass-through parameters, direction handler and screen insertion, against the back-end double.
#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/dialogs/KLVPaymentManualEntryViewController.h"
#include "payment/dialogs/tests/PaymentStepFixture.h"
#include "payment/screens/KLVAdyenPaymentViewController.h"
#include "payment/screens/KLVPaymentCardReaderVC.h"
#include "payment/screens/KLVPaymentCashTenderVC.h"
#include "payment/screens/KLVPaymentFailedVC.h"
#include "payment/screens/KLVPaymentOptionsVC.h"
#include "payment/screens/KLVPaymentReceiptRequestVC.h"
#include "payment/screens/KLVPaymentSmsEntryViewController.h"
#include "payment/screens/KLVPaymentTipViewController.h"
#include "payment/screens/ZUDSignatureVC.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Window.h"

#include <functional>

namespace payment::test {
namespace {

using Call = RecordingDirectionInstaller::Call;

class PaymentStepControllerTest : public PaymentStepFixture<platform::ui::HeadlessHost> {
protected:
    // Three screens to move between. The ref of the second has a capital letter, so that looking
    // it up also shows whether case matters.
    Json twoScreens() {
        return Json::array({screenJson("first", "generic_table"),
                            screenJson("Second", "generic_table"),
                            screenJson("third", "generic_table")});
    }
};

// True for a derived class as well and false for null. That is why the generic_table case has to
// exclude the manual entry screen explicitly.
template <class T> bool is(const platform::ui::ViewController::Ptr& vc) {
    return std::dynamic_pointer_cast<T>(vc) != nullptr;
}

TEST_F(PaymentStepControllerTest, EachScreenTypeOpensItsNativeScreen) {
    struct Case {
        const char* type;
        std::function<bool(const platform::ui::ViewController::Ptr&)> made;
    };
    // Two types, payment_options and installments, share one native screen.
    const Case cases[] = {
        {"payment_options", is<KLVPaymentOptionsVC>},
        {"installments", is<KLVPaymentOptionsVC>},
        {"sms_entry", is<KLVPaymentSmsEntryViewController>},
        {"manual_payment", is<KLVPaymentManualEntryViewController>},
        {"receipt", is<KLVPaymentReceiptRequestVC>},
        {"tx_failed", is<KLVPaymentFailedVC>},
        {"signature", is<ZUDSignatureVC>},
        {"tipping", is<KLVPaymentTipViewController>},
        {"adyen_payment", is<KLVAdyenPaymentViewController>},
        {"read_card", is<KLVPaymentCardReaderVC>},
        {"generic_table",
         [](const auto& vc) {
             return is<KLVDialogController>(vc) && !is<KLVPaymentManualEntryViewController>(vc);
         }},
    };
    // The step is needed only as the source of the screen table. The screens below are made
    // directly and never shown.
    start(Json::array({screenJson("first", "generic_table")}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Json record = screenJson("s", c.type);
        auto screen =
            std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&record));
        ASSERT_TRUE(screen);
        // The lookup returns a factory, which is then called with the screen's record and the step
        // controller.
        auto vc = step->dialogControllerClassForScreen(*screen)(screen, step);
        EXPECT_TRUE(c.made(vc));
        // The signature screen reports taps back to the step controller, so it must have been
        // given this one.
        if (auto signature = std::dynamic_pointer_cast<ZUDSignatureVC>(vc)) {
            EXPECT_EQ(signature->stepController(), step);
        }
    }
}

// Exactly the four events reach the handler, each once, with the directive's own params.
TEST_F(PaymentStepControllerTest, TheDirectionHandlerHearsExactlyTheFourUserEvents) {
    start(twoScreens());
    // The handler is set before the first event, because events without one are dropped and not
    // kept.
    installer.install(*step);
    handle({{"action", "emv_user_input"},
            {"method", "select_application"},
            {"params", {{"application", 2}}},
            {"pass_through_params", {{"session", "p-1"}}}});
    // This directive comes from its own factory and not from JSON, so its params are set by hand.
    auto adyen = KLVJSSignupDirective::directiveAdyenResults();
    adyen->setParams(Json{{"result", "approved"}});
    step->handleDirective(adyen, nullptr);
    auto signature = ZUDSignatureVC::signatureVC();
    step->signatureVCDidTapPay(*signature, nullptr, Json("c2lnbmF0dXJl"), nullptr);
    step->signatureVCDidTapCancel(*signature, nullptr);
    // Ends the checkout after the events, so that the test also sees what the handler hears at the
    // end.
    container->dismissCheckoutFlow();
    host.advance(std::chrono::seconds(1));

    // The list is compared in order. The first four entries are the events: the pass-through
    // session is not mixed into the first one's params, and the signature arrives wrapped as
    // tx.signature. The last entry, with 1 and neither params nor method, comes from ending the
    // flow, not from a tap.
    const std::vector<Call> expected = {
        {0, Json{{"application", 2}}, "select_application"},
        {0, Json{{"result", "approved"}}, "send_adyen_response"},
        {0, Json{{"tx", {{"signature", "c2lnbmF0dXJl"}}}}, "send_signature"},
        {0, Json{{"reason", "cancellation_by_user"}}, "cancel"},
        {1, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(installer.calls, expected);
    // The cancel tap and the dismissal together still complete the checkout only once.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(PaymentStepControllerTest, WithoutAHandlerEventsAreLoggedAndDropped) {
    start(twoScreens());
    auto signature = ZUDSignatureVC::signatureVC();
    // Starting the step may write lines of its own, so the log is emptied just before the events
    // under test.
    testing::CapturedLog::lines().clear();
    step->signatureVCDidTapPay(*signature, nullptr, Json("c2ln"), nullptr);
    handle({{"action", "emv_user_input"}, {"method", "m"}});
    EXPECT_EQ(testing::CapturedLog::lines(),
              (std::vector<std::string>{
                  "the cashier's choice \"send_signature\" on a payment screen came while no "
                  "transaction waited for it; it is dropped",
                  "the cashier's choice \"m\" on a payment screen came while no transaction "
                  "waited for it; it is dropped"}));
    // A handler installed later replaces nothing of what was dropped.
    installer.install(*step);
    step->signatureVCDidTapCancel(*signature, nullptr);
    // The count is 1, from the cancel alone; the two dropped events are not delivered afterwards.
    EXPECT_EQ(installer.calls.size(), 1u);
}

// Cancelling before a transaction runs is the normal way out, not a lost event.
TEST_F(PaymentStepControllerTest, ACancelWithNoTransactionRunningWritesNothing) {
    start(twoScreens());
    // Emptied after the start, so that the comparison with an empty list covers the cancel alone.
    testing::CapturedLog::lines().clear();
    container->dismissCheckoutFlow();
    host.advance(std::chrono::seconds(1));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(testing::CapturedLog::lines(), std::vector<std::string>{});
}

TEST_F(PaymentStepControllerTest, PassThroughParametersMergeLaterWinsAndReset) {
    logIn();
    start(twoScreens());
    // An empty action still collects.
    handle({{"pass_through_params", {{"a", "1"}, {"b", "1"}}}});
    // Three values compete for b: 1 collected before, own in the call's params and 2 in this
    // directive's pass-through params. The newest pass-through value wins, so 2 is sent. The
    // earlier a is added, and tutorial_step, which has no rival, goes out as it is.
    handle({{"action", "api_call"},
            {"method", "merchantTutorialUpdate"},
            {"params", {{"tutorial_step", "x"}, {"b", "own"}}},
            {"pass_through_params", {{"b", "2"}}}});
    ASSERT_TRUE(answered());
    Json sent = lastParamsOf("merchantTutorialUpdate");
    EXPECT_EQ(sent.value("a", ""), "1");
    EXPECT_EQ(sent.value("b", ""), "2");
    EXPECT_EQ(sent.value("tutorial_step", ""), "x");

    // Returns what was collected and clears it. The call's own tutorial_step is not in it, as only
    // pass-through params are collected.
    EXPECT_EQ(step->passThroughParamsReset(true), (Json{{"a", "1"}, {"b", "2"}}));
    EXPECT_FALSE(step->passThroughParams());
    // Asked through the navigation controller, nothing collected reads as an empty object, whereas
    // the step controller's own accessor has no value.
    EXPECT_EQ(nav().passThroughParamsReset(false), Json::object());
    handle({{"pass_through_params", {{"c", 3}}}});
    // Collecting starts afresh after the reset: only c is there, without the old a and b.
    EXPECT_EQ(nav().passThroughParamsReset(false), (Json{{"c", 3}}));
}

TEST_F(PaymentStepControllerTest, ReferencesAndActionsAreNormalisedTheSameWay) {
    start(twoScreens());
    // Neither spelling matches: the stored ref is Second and the action is otherwise written in
    // small letters. Both must still be found.
    handle({{"action", "OPEN_SCREEN"}, {"screen_ref", "SECOND"}});
    auto second = top();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->title(), "Second");
    EXPECT_EQ(step->currentPaymentDialogController(), second);
    // The first screen and the one just opened.
    EXPECT_EQ(nav().viewControllers().size(), 2u);

    testing::CapturedLog::lines().clear();
    handle({{"action", "open_screen"}, {"screen_ref", "nowhere"}});
    // An unknown ref writes one line to the log and leaves the stack as it was.
    EXPECT_EQ(testing::CapturedLog::lines().size(), 1u);
    EXPECT_EQ(top(), second);
    EXPECT_EQ(nav().viewControllers().size(), 2u);

    // Installed only now, so the one call recorded below can come from nothing but the dismissal.
    installer.install(*step);
    // A card typed on the first screen is gone from the results once the checkout ended.
    auto results = step->dataArray().front();
    (*results)["credit_card"] = {{"number", "4111111111111111"}, {"cvv", "123"}};
    handle({{"action", "DISMISS"}});
    EXPECT_EQ(installer.calls, (std::vector<Call>{{1, std::nullopt, std::nullopt}}));
    EXPECT_EQ(completions, 1);
    // The test holds the same results object as the step controller, so this shows that the data
    // was emptied in place and not merely let go.
    EXPECT_EQ(*results, Json::object());
}

TEST_F(PaymentStepControllerTest, GatewayScreensAreInsertedAsTheGatewayExpects) {
    struct Case {
        const char* name;
        Json screens;
        std::string key;
        bool answer;
        std::vector<std::string> stored;
    };
    const Json a = screenJson("A", "generic_table");
    const Json b = screenJson("b", "generic_table");
    // The answer tells whether the screen named by the key was opened, not whether anything was
    // stored. An unreadable entry makes it false, yet the screen read before it is kept. With the
    // key zzz the screen b is stored but not opened. Refs are stored in small letters, so A is
    // found as a, and the key B opens b.
    const Case cases[] = {
        {"empty array", Json::array(), "a", false, {}},
        {"empty key", Json::array({a}), "", false, {}},
        {"unreadable second", Json::array({a, Json("garbage"), b}), "a", false, {"a"}},
        {"unknown key", Json::array({b}), "zzz", false, {"b"}},
        {"known key", Json::array({a, b}), "B", true, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh step, so screens stored by an earlier case cannot satisfy a later
        // one.
        start(Json::array({screenJson("first", "generic_table")}));
        EXPECT_EQ(step->insertScreensFromJSONArray(c.screens, c.key), c.answer);
        host.advance(std::chrono::seconds(1));
        for (const auto& ref : c.stored) {
            EXPECT_TRUE(step->screenDictionary().count(ref)) << ref;
        }
        // The first screen is already on the stack; a successful insertion adds exactly one more,
        // however many screens were stored.
        EXPECT_EQ(nav().viewControllers().size(), c.answer ? 2u : 1u);
        presenter->dismiss(false);
        host.advance(std::chrono::seconds(1));
    }
}

TEST_F(PaymentStepControllerTest, StaticScreensTheCheckoutCannotShowEndItWithCodeOne) {
    for (const char* ref : {"signup_screen", "activation_screen", "checkout_preference_screen",
                            "dashboard", "firmware_update_screen"}) {
        SCOPED_TRACE(ref);
        // The fixture's count and the error in the manager's request outlive a start, so both are
        // reset or a case could pass on the result of the one before.
        completions = 0;
        manager->checkoutRequest()->setCheckoutRequestError(std::nullopt);
        start(twoScreens());
        handle({{"action", "open_static_screen"}, {"screen_ref", ref}});
        EXPECT_EQ(completions, 1);
        // Checked before endError is read, because following an empty one would be undefined.
        ASSERT_TRUE(endError);
        EXPECT_EQ(endError->domain, "KelvoSDKError");
        EXPECT_EQ(endError->code, 1);
    }
    completions = 0;
    start(twoScreens());
    // The counterpart: the cash screen can be shown in the checkout, so it opens and nothing is
    // completed.
    handle({{"action", "open_static_screen"}, {"screen_ref", "cash_payment_screen"}});
    EXPECT_TRUE(is<KLVPaymentCashTenderVC>(top()));
    EXPECT_EQ(completions, 0);
}

TEST_F(PaymentStepControllerTest, AReceiptRequestEndsTheCheckoutOrAlerts) {
    logIn();
    start(Json::array({screenJson("receipt", "receipt")}));
    handle({{"action", "api_call"},
            {"method", "requestReceipt"},
            {"params", {{"transaction_code", "TC-1"}, {"email", "not-an-address"}}}});
    ASSERT_TRUE(answered());
    // The answer has arrived, but the alert or the closing of the flow still needs time to appear.
    host.advance(std::chrono::seconds(2));
    // A refused receipt must leave the checkout open under the alert, so that the address can be
    // corrected.
    EXPECT_EQ(completions, 0);
    EXPECT_NE(host.window().currentAlert(), nullptr);
    EXPECT_TRUE(presenter->presentedViewController());

    // The same method in capitals is sent under its usual name, which is how the last line finds
    // its params.
    handle({{"action", "api_call"},
            {"method", "REQUESTRECEIPT"},
            {"params", {{"transaction_code", "TC-1"}, {"email", "ann@example.com"}}}});
    ASSERT_TRUE(answered());
    host.advance(std::chrono::seconds(2));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(lastParamsOf("requestReceipt").value("email", ""), "ann@example.com");
}

TEST_F(PaymentStepControllerTest, TheScreenAfterOneThatHidesItsBackButtonHasNone) {
    start(Json::array({screenJson("failed", "tx_failed"), screenJson("next", "generic_table"),
                       screenJson("last", "generic_table")}));
    handle({{"action", "open_screen"}, {"screen_ref", "next"}});
    // The screen itself asks for nothing of the kind: its back button is hidden because the failed
    // screen before it hides its own.
    EXPECT_TRUE(top()->navigationItem().hidesBackButton());
    handle({{"action", "open_screen"}, {"screen_ref", "last"}});
    // The effect reaches one screen only. The screen before this one has its button hidden but
    // does not pass that on.
    EXPECT_FALSE(top()->navigationItem().hidesBackButton());
}

// A new list of screens replaces the step controller; the new one holds the container and
// starts without handler and parameters.
TEST_F(PaymentStepControllerTest, NextScreensReplaceTheStepControllerInTheContainer) {
    start(twoScreens());
    // The old controller gets a handler and a parameter so that the checks on the new one can show
    // that neither is carried over.
    installer.install(*step);
    handle({{"pass_through_params", {{"a", 1}}}});
    // A weak pointer watches the old controller without keeping it alive.
    std::weak_ptr<KLVPaymentDialogStepController> old = step;
    container->presentNextScreens({genericFailedScreen()});
    host.advance(std::chrono::seconds(1));
    auto next = std::dynamic_pointer_cast<KLVPaymentDialogStepController>(
        nav().currentCheckoutStepController());
    ASSERT_TRUE(next);
    EXPECT_NE(next, step);
    // The container has two ways to reach the current controller, and both must lead to the new
    // one.
    EXPECT_EQ(nav().currentDialogStepController(), next);
    EXPECT_FALSE(next->directionHandlerBlock());
    EXPECT_FALSE(next->passThroughParams());
    EXPECT_TRUE(is<KLVPaymentFailedVC>(top()));
    // The fixture holds the old controller as well. Only after this reference is gone does the
    // next line show whether anything else still keeps it, such as the container or a screen.
    step = next;
    EXPECT_FALSE(old.lock());
}

// The host asked to skip the success screen: opening it after a successful payment ends the
// checkout instead, and only then.
TEST_F(PaymentStepControllerTest, ASkippableSuccessScreenEndsTheCheckoutWhenSkipWasAsked) {
    struct Case {
        uint64_t skipOptions;
        bool success;
        bool ends;
    };
    // Both conditions are needed. The second case has a successful payment but no request to skip,
    // the third a request but a failed payment; in both the screen opens as usual.
    const Case cases[] = {{KLVSkipScreenOptionSuccess, true, true},
                          {0, true, false},
                          {KLVSkipScreenOptionSuccess, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.skipOptions << " " << c.success);
        completions = 0;
        // Options and transaction are set on the manager before the screen is opened, since they
        // decide whether it is shown at all.
        manager->checkoutRequest()->setSkipScreenOptions(c.skipOptions);
        auto transaction = std::make_shared<KLVJSCheckoutTransaction>();
        transaction->setSuccess(c.success);
        manager->updateForCheckoutTransaction(transaction);
        Json success = screenJson("done", "generic_table");
        // The screen must also allow skipping. It does so in all three cases, so only the option
        // and the payment's result make the difference.
        success["skippable"] = 1;
        start(Json::array({screenJson("first", "generic_table"), success}));
        handle({{"action", "open_screen"}, {"screen_ref", "done"}});
        EXPECT_EQ(completions, c.ends ? 1 : 0);
        // When the checkout ends, the success screen is never pushed and the stack keeps its
        // single first screen; otherwise it is the second.
        EXPECT_EQ(nav().viewControllers().size(), c.ends ? 1u : 2u);
        // Closes the flow of the cases that did not end by themselves, so that the next start
        // finds the presenter free.
        presenter->dismiss(false);
        host.advance(std::chrono::seconds(1));
    }
}

} // namespace
} // namespace payment::test
