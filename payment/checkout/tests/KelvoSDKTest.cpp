/*
 * Runs the SDK facade from set-up and login through checkout, preferences and logout to the
 * integration check, with a real web-service client talking to a back-end double. A test gives the
 * double its answers, calls the facade with a completion that records into an Answer, then turns
 * the virtual loop until the completion or a presented screen shows up. The recording screens
 * stand for the user interface and let a test press buttons or end a checkout itself. Much of what
 * is checked is timing: which completions run before the call returns, which wait for the main
 * queue, and which wait until a screen has gone. Captured log lines are compared too, as some
 * refusals show nowhere else.
 */
#include "payment/checkout/KelvoSDK.h"
#include "payment/checkout/ZUDLocationManager.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/KelvoSDKFixture.h"
#include "payment/checkout/tests/RecordingCheckoutScreens.h"
#include "payment/model/tests/CapturedLog.h"
#include "payment/webservice/ServerErrorRecords.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/location/LocationManager.h"
#include "platform/location/TestLocationProvider.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <fstream>
#include <thread>

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;
using payment::testing::RecordingCheckoutScreens;
using platform::ui::ViewController;

namespace {

// Starts from the recorded login answer but puts in a token text that is easy to search for, so
// the checkout test can prove that it does not reach the log. The data part is emptied.
json loginAnswer() {
    json answer = packageFixture("webservice/tests/fixtures/settings/login.json");
    answer["accesstoken"] = "t0k3n";
    answer["data"] = json::object();
    return answer;
}

const std::string kApiKey = "sdk-key-1";
const std::string kToken = "tok-1";

} // namespace

// The facade on the real web-service client against the back-end double, a reader manager
// without a reader, the payment and location managers of the test, the screens' doubles, and a
// window whose root screen presents what the facade shows.
class KelvoSDKTest : public CashierFixture, protected KelvoSDKServices {
protected:
    // CashierFixture goes first because startServices uses its web service and moves its loop. The
    // screens are handed over as a callback, so the facade asks for them when it needs them.
    void SetUp() override {
        CashierFixture::SetUp();
        startServices(
            *webService, [this] { return screens; },
            [this](platform::Duration d) { loop.advance(d); });
        window->makeKeyAndVisible();
        window->setRootViewController(presenter);
        loop.runPending();
        // Cleared last, after the pending work has run, because many tests compare the whole log
        // and must not see lines from the set-up.
        payment::testing::CapturedLog::lines().clear();
    }

    // The state was made with a plain pointer to the web service, so it goes before the base class
    // takes its own parts down.
    void TearDown() override {
        state.reset();
        CashierFixture::TearDown();
    }

    // The ASSERT lines leave just this helper, not the test that calls it, so a caller should wrap
    // it in ASSERT_NO_FATAL_FAILURE. The Answer is a local held by reference in the completion,
    // which is why the loop runs until it has been called.
    void logIn() {
        answer({BackendDouble::resultRule("login", loginAnswer())});
        Answer<bool> login;
        state->loginWithToken(kToken, into(login));
        ASSERT_TRUE(loop.runUntil([&] { return login.calls > 0; }));
        ASSERT_TRUE(login.result);
    }

    std::shared_ptr<KLVCheckoutRequest> request() const { return coffeeCheckoutRequest(); }

    // Starts a checkout whose flow the double answers with `flow`; true once its container is
    // on screen.
    bool startCheckout(CheckoutAnswer& answer, const json& flow) {
        // Written with this-> because the parameter named answer hides the fixture's method of
        // that name. The completion made from the parameter keeps a reference, so the caller's
        // CheckoutAnswer has to outlive the checkout.
        this->answer({BackendDouble::resultRule("checkoutFlow", flow)});
        state->checkoutWithRequest(request(), presenter, into(answer));
        return loop.runUntil([&] { return presenter->presentedViewController() != nullptr; });
    }

    std::shared_ptr<RecordingCheckoutScreens> screens =
        std::make_shared<RecordingCheckoutScreens>();
    std::shared_ptr<platform::ui::Window> window = platform::ui::make<platform::ui::Window>();
    ViewController::Ptr presenter = std::make_shared<ViewController>();
    payment::testing::CapturedLog log;
    // A reference to the shared list, so it follows later lines and each clear() without being
    // fetched again.
    const std::vector<std::string>& logLines = payment::testing::CapturedLog::lines();
    const json flow = packageFixture("model/tests/fixtures/checkout/flow.json");
};

// A call without a key does not count as set-up, so "key-1" is still accepted afterwards. From
// then on a further key is refused, the web service keeps the first one, and the appearance is not
// set up a second time.
TEST_F(KelvoSDKTest, SetUpNeedsAKeyRunsOnceAndHandsOnlyTheFirstKeyOn) {
    EXPECT_FALSE(state->setupWithAPIKey(std::nullopt));
    EXPECT_EQ(logLines, std::vector<std::string>{"KelvoSDK: error: please provide an apiKey"});
    EXPECT_FALSE(webService->apiKey());
    EXPECT_FALSE(state->didSetup());

    EXPECT_TRUE(state->setupWithAPIKey("key-1"));
    EXPECT_EQ(webService->apiKey(), "key-1");
    EXPECT_EQ(screens->appearanceSetups, 1);

    EXPECT_FALSE(state->setupWithAPIKey("key-2"));
    EXPECT_EQ(logLines.back(), "KelvoSDK: error: SDK has been setup before.");
    EXPECT_EQ(webService->apiKey(), "key-1");
    EXPECT_EQ(screens->appearanceSetups, 1);
    EXPECT_FALSE(state->isLoggedIn()) << "set-up does not log in";
}

TEST_F(KelvoSDKTest, SetUpOffTheMainQueueIsRefused) {
    bool answered = true;
    // The loop does not turn while this thread waits in join(), so the refusal has to be returned
    // directly. A set-up that waited for the main queue would hang here. The variable starts as
    // true so that false can come from nowhere but the call.
    std::thread([&] { answered = state->setupWithAPIKey("key-1"); }).join();
    EXPECT_FALSE(answered);
    EXPECT_EQ(logLines,
              std::vector<std::string>{"KelvoSDK: error: setupWithAPIKey must be called on the "
                                       "main queue."});
    EXPECT_FALSE(webService->apiKey());
    EXPECT_TRUE(state->setupWithAPIKey("key-1")) << "the refusal used up nothing";
}

TEST_F(KelvoSDKTest, CheckoutWhileLoggedOutFailsLaterOnTheMainQueueAndChangesNothing) {
    CheckoutAnswer answer;
    // The login check refuses before anything else happens, yet the completion is posted and not
    // called on the spot. A caller can therefore rely on its own code after the call running
    // first.
    state->checkoutWithRequest(request(), presenter, into(answer));
    EXPECT_EQ(answer.calls, 0) << "never before the call returns";
    EXPECT_FALSE(state->checkoutInProgress());
    loop.runPending();
    ASSERT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.onMainQueue);
    EXPECT_FALSE(answer.result);
    ASSERT_TRUE(answer.error);
    EXPECT_TRUE(answer.error->is("KelvoSDKError", 21));
    EXPECT_FALSE(answer.error->underlying);
    EXPECT_FALSE(state->checkoutInProgress());
    EXPECT_EQ(logLines, std::vector<std::string>{
                            "KelvoSDK: Not presenting checkout as user is not logged in."});
    EXPECT_TRUE(backend().requests().empty());
    EXPECT_FALSE(presenter->presentedViewController());
    // The refused request must not reach the payment manager, where it could be taken for a
    // running checkout.
    EXPECT_FALSE(paymentManager->checkoutRequest());
}

TEST_F(KelvoSDKTest, TheOlderCheckoutFormOfTheProcessFacadeHandsOnTheOutcome) {
    // This test uses the process-wide facade and not the fixture's state, so a login made through
    // the fixture would not count here. The check states the condition the test depends on. The
    // older form answers with a plain bool in place of a result object.
    ASSERT_FALSE(KelvoSDK::isLoggedIn());
    Answer<bool> answer;
    KelvoSDK::checkoutWithRequest(request(), presenter, KelvoSDK::SuccessCompletion(into(answer)));
    loop.runPending();
    ASSERT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.result);
    EXPECT_TRUE(answer.error->is(KLVKelvoSDKErrorDomain, KLVKelvoSDKErrorNotLoggedIn));
    EXPECT_FALSE(KelvoSDK::checkoutInProgress());
}

TEST_F(KelvoSDKTest, ASecondCheckoutIsRefusedAndLeavesTheFirstRunning) {
    webService->setAccessToken("token-1");
    CheckoutAnswer first;
    ASSERT_TRUE(startCheckout(first, flow));
    auto shown = presenter->presentedViewController();
    ASSERT_EQ(backend().requests().size(), 1u);

    // The second call differs from the first in nothing but its answer object, so the refusal with
    // code 51 comes from the checkout already running.
    CheckoutAnswer second;
    state->checkoutWithRequest(request(), presenter, into(second));
    EXPECT_EQ(second.calls, 0);
    loop.runPending();
    ASSERT_EQ(second.calls, 1);
    EXPECT_TRUE(second.error->is("KelvoSDKError", 51));
    EXPECT_FALSE(second.error->underlying);
    EXPECT_EQ(logLines.back(),
              "KelvoSDK: Not presenting checkout as checkout is already in progress");

    // The first checkout is untouched: its completion has not run, the same controller is still
    // presented, and neither a second flow request nor a second container was made.
    EXPECT_EQ(first.calls, 0);
    EXPECT_TRUE(state->checkoutInProgress());
    EXPECT_EQ(presenter->presentedViewController(), shown);
    EXPECT_EQ(backend().requests().size(), 1u);
    EXPECT_EQ(screens->containers.size(), 1u);
}

TEST_F(KelvoSDKTest, CheckoutsStartedOnOtherThreadsRunOneAtATime) {
    webService->setAccessToken("token-1");
    answer({BackendDouble::resultRule("checkoutFlow", flow)});
    CheckoutAnswer answers[2];
    std::thread workers[2];
    for (int i = 0; i < 2; ++i) {
        // Each thread writes to its own slot. Both calls return without having started a checkout,
        // since the work moves to the main queue, whose loop is not turning during the joins.
        workers[i] = std::thread(
            [&, i] { state->checkoutWithRequest(request(), presenter, into(answers[i])); });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_FALSE(state->checkoutInProgress()) << "the flag is set on the main queue only";
    // One answer is enough to wait for: the refused checkout reports at once, while the accepted
    // one stays open on screen and has no outcome yet.
    ASSERT_TRUE(loop.runUntil([&] { return answers[0].calls + answers[1].calls == 1; }));
    ASSERT_TRUE(loop.runUntil([&] { return presenter->presentedViewController() != nullptr; }));
    // Which thread gets in first is not fixed, so the refused one is found by its call count.
    const auto& refused = answers[0].calls ? answers[0] : answers[1];
    EXPECT_TRUE(refused.onMainQueue);
    EXPECT_TRUE(refused.error->is("KelvoSDKError", 51));
    EXPECT_TRUE(state->checkoutInProgress());
    EXPECT_EQ(backend().requests().size(), 1u);
    EXPECT_EQ(screens->containers.size(), 1u);
}

// One way for the flow to fail before a screen appears. The rule is a function because the flow
// fixture belongs to the test object, which does not exist yet when the cases are listed. The last
// two fields are what the completion must report: the code, and whether the server's error is
// wrapped inside.
struct FlowFailureCase {
    const char* name;
    std::function<json(const json& flow)> rule;
    bool stepControllerMakesScreens;
    long code;
    bool underlying;
};

class CheckoutFlowFailureTest : public KelvoSDKTest,
                                public ::testing::WithParamInterface<FlowFailureCase> {};

TEST_P(CheckoutFlowFailureTest, ClearsTheFlagAndReportsTheCodeWithoutPresenting) {
    const auto& param = GetParam();
    webService->setAccessToken("token-1");
    screens->stepControllersMakeScreens = param.stepControllerMakesScreens;
    answer({param.rule(flow)});
    CheckoutAnswer answer;
    auto asked = request();
    state->checkoutWithRequest(asked, presenter, into(answer));
    // On the main queue the flag is up as soon as the call returns, before the server has
    // answered. It has to come down again on each failure path, or later checkouts would be
    // refused with code 51.
    EXPECT_TRUE(state->checkoutInProgress());
    ASSERT_TRUE(loop.runUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.result);
    EXPECT_TRUE(answer.error->is("KelvoSDKError", param.code));
    ASSERT_EQ(answer.error->underlying != nullptr, param.underlying);
    // The host app may see the server's error, but the proposal in it must have been taken out.
    if (param.underlying) {
        EXPECT_FALSE(cashierWebService::proposal(*answer.error->underlying))
            << "the server's proposal stays inside";
    }
    EXPECT_FALSE(state->checkoutInProgress());
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_TRUE(paymentManager->checkoutReaders().empty());
    // The facade adds the affiliate entry to the caller's own request object, and a failure does
    // not take it away again.
    ASSERT_TRUE(asked->additionalParameters());
    EXPECT_TRUE(asked->additionalParameters()->contains("affiliate"))
        << "the request keeps its affiliate entry";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckoutFlowFailureTest,
    ::testing::Values(
        FlowFailureCase{"NoFirstScreen",
                        [](json f) {
                            // The flow itself arrives, but its first screen points to a name that
                            // is not there, so it ends in code 50 with no server error to wrap.
                            f["show_screen"] = "missing";
                            return BackendDouble::resultRule("checkoutFlow", f);
                        },
                        true, 50, false},
        FlowFailureCase{"NoScreenForTheFirstScreensType",
                        [](const json& f) { return BackendDouble::resultRule("checkoutFlow", f); },
                        false, 50, false},
        FlowFailureCase{"ServerErrorWithAProposal",
                        [](const json&) {
                            // Both server-error cases use the server code 3. With a proposal in
                            // the data the facade reports 1, without one it reports 50, so the
                            // choice does not follow the server's number.
                            return BackendDouble::errorRule(
                                "checkoutFlow",
                                {{"code", 3},
                                 {"message", "upgrade"},
                                 {"data", {{"proposal", {{"directive", {{"action", "open"}}}}}}}});
                        },
                        true, 1, true},
        FlowFailureCase{
            "ServerErrorWithoutAProposal",
            [](const json&) {
                return BackendDouble::errorRule("checkoutFlow", {{"code", 3}, {"message", "no"}});
            },
            true, 50, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KelvoSDKTest, ACancelledCheckoutStillDeliversAnUnsuccessfulResult) {
    webService->setAccessToken("token-1");
    CheckoutAnswer answer;
    ASSERT_TRUE(startCheckout(answer, flow));
    auto& container = *screens->containers.at(0);
    // Reads the payment manager when it is asked, not now, so the test sees what the cancel left
    // there. The request must still be held at that moment, because it is dereferenced.
    container.outcome = [this] {
        return std::make_pair(paymentManager->checkoutTransaction(),
                              paymentManager->checkoutRequest()->checkoutRequestError());
    };
    auto cancel = container.firstScreen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->systemItem(), platform::ui::SystemItem::Cancel);
    cancel->trigger();
    // Moves the virtual clock far enough for the dismissal to end; the completion is expected
    // after that.
    loop.advance(platform::seconds(1));
    ASSERT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.onMainQueue);
    // Cancelling is not an error. The host app gets a result object with success false and no
    // transaction code, and the error stays empty.
    ASSERT_TRUE(answer.result);
    EXPECT_FALSE(answer.result->success());
    EXPECT_FALSE(answer.result->transactionCode());
    EXPECT_FALSE(answer.error);
    EXPECT_FALSE(state->checkoutInProgress());
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_TRUE(paymentManager->checkoutReaders().empty());
}

TEST_F(KelvoSDKTest, ACheckoutEndedWithAnErrorReportsItInsideCode50) {
    webService->setAccessToken("token-1");
    CheckoutAnswer answer;
    ASSERT_TRUE(startCheckout(answer, flow));
    // Here the checkout had already been shown, so the same code 1 that a failed flow request
    // reports directly comes out as the inner error of a code 50. A result object is delivered
    // along with the error.
    screens->containers.at(0)->outcome = [] {
        return std::make_pair(std::shared_ptr<KLVJSCheckoutTransaction>(),
                              std::optional(sdkErrorWithCode(KLVKelvoSDKErrorCheckoutProposal)));
    };
    screens->containers.at(0)->end();
    // No loop run is needed: the completion has been called by the time end() returns.
    ASSERT_EQ(answer.calls, 1);
    ASSERT_TRUE(answer.result);
    EXPECT_FALSE(answer.result->success());
    EXPECT_TRUE(answer.error->is("KelvoSDKError", 50));
    ASSERT_TRUE(answer.error->underlying);
    EXPECT_TRUE(answer.error->underlying->is("KelvoSDKError", 1));
    EXPECT_FALSE(state->checkoutInProgress());
}

TEST_F(KelvoSDKTest, LoggingInWhileLoggedInFailsAtOnceWithCode22) {
    webService->setAccessToken("token-1");
    Answer<bool> byToken;
    state->loginWithToken(kToken, into(byToken));
    Answer<bool> byScreen;
    state->presentLoginFromViewController(presenter, true, into(byScreen));
    // Unlike a refused checkout, a refused login answers before the call returns. The loop is run
    // afterwards to show that no login screen, presentation or request follows late.
    for (const auto* answer : {&byToken, &byScreen}) {
        ASSERT_EQ(answer->calls, 1) << "before the call returned";
        EXPECT_FALSE(answer->result);
        EXPECT_TRUE(answer->error->is("KelvoSDKError", 22));
        EXPECT_FALSE(answer->error->underlying);
    }
    loop.runPending();
    EXPECT_TRUE(screens->logins.empty());
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_TRUE(backend().requests().empty());
    // The refused token login must not have cleared the remembered login, as a successful one
    // does.
    EXPECT_EQ(screens->rememberedPassword, "remembered-pw");
}

TEST_F(KelvoSDKTest, TokenLoginThenCheckoutRunAgainstTheBackEnd) {
    EXPECT_FALSE(state->currentMerchant());
    ASSERT_TRUE(state->setupWithAPIKey(kApiKey));
    // Wrapped so that a failed login ends this test as well, and not just the helper.
    ASSERT_NO_FATAL_FAILURE(logIn());
    EXPECT_EQ(lastParams()["accesstoken"], kToken);
    EXPECT_FALSE(screens->rememberedUsername) << "a token login forgets the remembered login";
    EXPECT_FALSE(screens->rememberedPassword);
    auto merchant = state->currentMerchant();
    ASSERT_TRUE(merchant);
    EXPECT_EQ(merchant->merchantCode(), "MK7QX2");
    EXPECT_EQ(merchant->currencyCode(), webService->userDefaults()->currencyCode());
    EXPECT_EQ(merchant->currencyCode()->size(), 3u);

    CheckoutAnswer answer;
    ASSERT_TRUE(startCheckout(answer, flow));
    EXPECT_TRUE(state->checkoutInProgress());
    EXPECT_EQ(calls().back()["method"], "checkoutFlow");
    // The entry is put together from several places: the app_id from the host bundle's information
    // file, the key from the set-up, and the currency and sale number from the request. The
    // request was made with "eur" and goes out as "EUR".
    EXPECT_EQ(lastParams()["affiliate"], json({{"app_id", "com.example.till"},
                                               {"key", kApiKey},
                                               {"currency", "EUR"},
                                               {"foreign_transaction_id", "sale-7"}}));
    // The amount travels as text with two decimals, so the total of 10 becomes "10.00".
    EXPECT_EQ(lastParams()["transaction_value"], "10.00");
    EXPECT_EQ(readerManager->readerDetectionDisplayText(), "Card reader connected and ready");
    EXPECT_EQ(paymentManager->checkoutRequest()->foreignTransactionID(), "sale-7");
    EXPECT_EQ(paymentManager->checkoutReaders().size(), 2u);
    ASSERT_TRUE(paymentManager->unmatchedReaderNotification());

    ASSERT_EQ(screens->stepControllers.size(), 1u);
    auto& stepController = *screens->stepControllers[0];
    // The step holds three screens, but just the first one is asked for before the checkout is
    // presented.
    EXPECT_EQ(stepController.step->screens().size(), 3u);
    ASSERT_EQ(stepController.screensAsked.size(), 1u);
    EXPECT_EQ(stepController.screensAsked[0]->ref(), "start");
    auto& container = *screens->containers.at(0);
    EXPECT_EQ(container.firstScreen->title(), "start");
    EXPECT_EQ(stepController.currentScreen, container.firstScreen);
    // The step controller and its container refer to each other. The links read through lock() are
    // weak, which keeps the pair from holding each other alive after the checkout.
    EXPECT_EQ(stepController.navController.lock().get(), &container);
    EXPECT_EQ(container.stepController.get(), &stepController);
    EXPECT_EQ(container.delegate.lock().get(), &stepController);
    EXPECT_TRUE(container.flow);
    EXPECT_EQ(presenter->presentedViewController(), container.container);

    auto transaction = std::make_shared<KLVJSCheckoutTransaction>();
    transaction->setSuccess(true);
    transaction->setTransactionCode("TX-4711");
    transaction->setAdditionalInfo(json({{"card", "visa"}}));
    // The test plays the end of the payment by choosing the outcome itself. The transaction's
    // success, code and additional info must come through to the caller's result unchanged.
    container.outcome = [transaction] {
        return std::make_pair(transaction, std::optional<platform::Error>());
    };
    container.end();
    ASSERT_EQ(answer.calls, 1);
    ASSERT_TRUE(answer.result);
    EXPECT_TRUE(answer.result->success());
    EXPECT_EQ(answer.result->transactionCode(), "TX-4711");
    EXPECT_EQ(answer.result->additionalInfo(), json({{"card", "visa"}}));
    EXPECT_FALSE(answer.error);
    EXPECT_FALSE(state->checkoutInProgress());
    // Ending the checkout must also release the readers and the unmatched-reader notification that
    // were there while it ran.
    EXPECT_TRUE(paymentManager->checkoutReaders().empty());
    EXPECT_FALSE(paymentManager->unmatchedReaderNotification());

    // The log has not been cleared since SetUp, so this covers set-up, login and checkout
    // together. None of the lines may hold the login token, the API key or the token from the
    // login answer.
    for (const auto& line : logLines) {
        EXPECT_EQ(line.find(kToken), std::string::npos) << line;
        EXPECT_EQ(line.find(kApiKey), std::string::npos) << line;
        EXPECT_EQ(line.find("t0k3n"), std::string::npos) << line;
    }
}

TEST_F(KelvoSDKTest, AFailedTokenLoginReportsCode20AroundTheServersError) {
    answer({BackendDouble::errorRule("login", {{"code", 2}, {"message", "denied"}})});
    Answer<bool> login;
    state->loginWithToken(kToken, into(login));
    ASSERT_TRUE(loop.runUntil([&] { return login.calls > 0; }));
    EXPECT_FALSE(login.result);
    EXPECT_TRUE(login.error->is("KelvoSDKError", 20));
    ASSERT_TRUE(login.error->underlying);
    // The inner error keeps a domain other than the SDK's own, so a host app can tell the server's
    // reason from the facade's code 20.
    EXPECT_NE(login.error->underlying->domain, "KelvoSDKError");
    EXPECT_FALSE(state->isLoggedIn());
}

// The completion may run more than once for one login screen: here first for a failed attempt,
// while the screen stays up for another try, and then for the success.
TEST_F(KelvoSDKTest, TheLoginScreenReportsErrorsInPlaceAndSuccessAfterItHasGone) {
    Answer<bool> login;
    state->presentLoginFromViewController(presenter, false, into(login));
    ASSERT_EQ(screens->logins.size(), 1u);
    auto shown = presenter->presentedViewController();
    ASSERT_TRUE(shown);
    // The login screen is presented inside another controller, so it is looked up as the first
    // child.
    EXPECT_EQ(shown->childViewControllers().at(0), screens->logins[0]->screen);

    screens->logins[0]->report(platform::Error("NRVJSONWebServiceErrorDomain", 7), false);
    ASSERT_EQ(login.calls, 1);
    EXPECT_TRUE(login.error->is("KelvoSDKError", 0));
    ASSERT_TRUE(login.error->underlying);
    EXPECT_TRUE(login.error->underlying->is("NRVJSONWebServiceErrorDomain", 7));
    EXPECT_EQ(presenter->presentedViewController(), shown) << "the screen stays up";

    screens->logins[0]->report(std::nullopt, true);
    EXPECT_EQ(login.calls, 1) << "only once the screen has gone";
    // Success is held back until the dismissal has finished, so the caller can present something
    // of its own from the completion.
    loop.advance(platform::seconds(1));
    ASSERT_EQ(login.calls, 2);
    EXPECT_TRUE(login.result);
    EXPECT_FALSE(login.error);
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(KelvoSDKTest, LogoutForgetsOnlyTheRememberedPassword) {
    webService->setAccessToken("token-1");
    answer({BackendDouble::resultRule("logout", "ok")});
    Answer<bool> logout;
    state->logoutWithCompletionBlock(into(logout));
    // The login is dropped at once, before the server has answered the logout request.
    EXPECT_FALSE(state->isLoggedIn());
    ASSERT_TRUE(loop.runUntil([&] { return logout.calls > 0; }));
    EXPECT_TRUE(logout.result);
    EXPECT_FALSE(logout.error);
    EXPECT_EQ(screens->rememberedUsername, "ada@example.com");
    // The password becomes an empty text while the user name stays. A token login differs: it
    // leaves neither of them.
    EXPECT_EQ(screens->rememberedPassword, "");
    EXPECT_FALSE(state->currentMerchant());
    EXPECT_EQ(calls().back()["method"], "logout");
}

TEST_F(KelvoSDKTest, ThePreferenceScreenBlocksASecondOneButNotACheckout) {
    webService->setAccessToken("token-1");
    Answer<bool> first;
    state->presentCheckoutPreferencesFromViewController(presenter, false, into(first));
    EXPECT_TRUE(state->isPresentingCheckoutPreferences());
    ASSERT_TRUE(presenter->presentedViewController());

    Answer<bool> second;
    // The refusal waits for the main queue, like that of a checkout, and carries the general code
    // 0, so the log line is what names the reason.
    state->presentCheckoutPreferencesFromViewController(presenter, false, into(second));
    EXPECT_EQ(second.calls, 0);
    loop.runPending();
    ASSERT_EQ(second.calls, 1);
    EXPECT_FALSE(second.result);
    EXPECT_TRUE(second.error->is("KelvoSDKError", 0));
    EXPECT_EQ(logLines.back(), "KelvoSDK: Error: already/still presenting preferences");
    EXPECT_EQ(screens->preferenceScreens.size(), 1u);

    // The first completion comes after the screen has gone, and the flag has to be down by then so
    // that the preferences can be opened again.
    screens->preferenceScreens[0]->finish();
    loop.advance(platform::seconds(1));
    ASSERT_EQ(first.calls, 1);
    EXPECT_TRUE(first.result);
    EXPECT_FALSE(first.error);
    EXPECT_FALSE(state->isPresentingCheckoutPreferences());
}

// The method has no completion, so the log is where a refusal shows. Its two reasons have
// different texts, which are checked one after the other.
TEST_F(KelvoSDKTest, PrepareForCheckoutOnlyLogsWhileLoggedOutOrBusy) {
    state->prepareForCheckout();
    EXPECT_EQ(logLines.back(), "KelvoSDK: Ignoring 'prepareForCheckout'. Not logged in.");
    webService->setAccessToken("token-1");
    CheckoutAnswer answer;
    ASSERT_TRUE(startCheckout(answer, flow));
    state->prepareForCheckout();
    EXPECT_EQ(logLines.back(), "KelvoSDK: Ignoring 'prepareForCheckout'. Checkout is in progress.");
}

TEST_F(KelvoSDKTest, TheIntegrationCheckLogsEachCheckAndPassesWhenAllPass) {
    // Builds a small package in the scratch folder, with its own version, strings and picture, so
    // that the test can take parts away again. Each temporary stream closes at the end of its
    // statement, so the files are complete before makeState opens the bundles.
    const auto package = harness.scratch.path / "package";
    std::filesystem::create_directories(package / "en.lproj");
    std::ofstream(package / "KelvoSDK-Info.json") << R"({"shortVersion": "2.3.1"})";
    std::ofstream(package / "en.lproj/KLVSharedLocalizable.strings")
        << R"("ZUDCartVC_CheckoutButtonTitle" = "Charge";)";
    auto picture = platform::ui::Image::render({2, 2}, 1, [](auto&) {})->pngData();
    // Binary mode keeps the bytes as they are; a translation of line ends would spoil the PNG.
    std::ofstream(package / "network-success.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
    // Replaces the information file written by startServices, which has the identifier but no
    // usage descriptions.
    std::ofstream(harness.scratch.path / "Info.json") << R"({"identifier": "com.example.till",
               "NSLocationWhenInUseUsageDescription": "Where the sale is made",
               "NSBluetoothPeripheralUsageDescription": "Card readers",
               "NSMicrophoneUsageDescription": "Card readers in the audio jack"})";
    locationProvider->setAuthorizationStatus(
        platform::location::AuthorizationStatus::AuthorizedWhenInUse);
    loop.runPending();
    EXPECT_TRUE(makeState(package)->testSDKIntegration());
    const std::vector<std::string> expected = {
        "KelvoSDK: Testing integration...",
        "KelvoSDK: SDK Version 2.3.1",
        "KelvoSDK: Loading SDK info plist: 1",
        "KelvoSDK: Loading SDK class: 1",
        "KelvoSDK: Loading SDK category: 1",
        "KelvoSDK: Loading bundled resource: 1",
        "KelvoSDK: Loading localized strings: 1",
        "KelvoSDK: Loading Sonavex resources: 1",
        "KelvoSDK: Loading required INFO Plist values (usage descriptions): 1",
        "KelvoSDK: Loading class from AVFoundation: 1",
        "KelvoSDK: Loading class from MapKit: 1",
        "KelvoSDK: Kelvo SDK integration checks succeeded."};
    // Compares the whole log, so the order of the checks is fixed too. The second half of this
    // test and the next test pick lines by index and depend on that order.
    EXPECT_EQ(logLines, expected);

    // Second round: the strings file and the usage descriptions are gone. A new state is made so
    // that the changed files are read afresh, and the two checks concerned turn to 0 while those
    // after them still run.
    payment::testing::CapturedLog::lines().clear();
    std::filesystem::remove(package / "en.lproj/KLVSharedLocalizable.strings");
    std::ofstream(harness.scratch.path / "Info.json") << R"({"identifier": "com.example.till"})";
    EXPECT_FALSE(makeState(package)->testSDKIntegration());
    EXPECT_EQ(logLines.at(6), "KelvoSDK: Loading localized strings: 0");
    EXPECT_EQ(logLines.at(8),
              "KelvoSDK: Loading required INFO Plist values (usage descriptions): 0");
    EXPECT_EQ(logLines.back(), "KelvoSDK: Kelvo SDK integration checks FAILED!");
}

TEST_F(KelvoSDKTest, TheIntegrationCheckFailsWithoutASoundDeviceOrALocationService) {
    std::ofstream(harness.scratch.path / "Info.json") << R"({"identifier": "com.example.till",
               "NSLocationWhenInUseUsageDescription": "Where the sale is made",
               "NSBluetoothPeripheralUsageDescription": "Card readers",
               "NSMicrophoneUsageDescription": "Card readers in the audio jack"})";
    const auto package =
        std::filesystem::path(TILL_SOURCE_DIR) / "resources/KLVSharedResources.bundle";
    struct Case {
        bool soundDevice;
        platform::location::AuthorizationStatus location;
        std::string avFoundation;
        std::string mapKit;
    };
    using platform::location::AuthorizationStatus;
    // A service that has not answered yet is not known to be there.
    const std::string unknown = "not yet known (the location service has not answered)";
    // In each row one of the two checks falls short. Denied still counts as 1 for MapKit, because
    // a service that was refused permission is there all the same, while Restricted counts as 0.
    // An unanswered service gets a text instead of a number, and the whole check fails.
    for (const auto& c : std::vector<Case>{
             {false, AuthorizationStatus::Denied, "0", "1"},
             {true, AuthorizationStatus::Restricted, "1", "0"},
             {true, AuthorizationStatus::NotDetermined, "1", unknown},
         }) {
        // The state's callback returns this member when it is called, so changing it here decides
        // whether the check finds a device.
        soundDevice = c.soundDevice ? soundLine.hostEnd() : nullptr;
        locationProvider->setAuthorizationStatus(c.location);
        // Lets the new status arrive before the log is cleared, so that index 0 is the first line
        // of the check itself.
        loop.runPending();
        payment::testing::CapturedLog::lines().clear();
        EXPECT_FALSE(makeState(package)->testSDKIntegration());
        // Twelve lines mean that the check ran to its end in spite of the failure.
        ASSERT_EQ(logLines.size(), 12u);
        EXPECT_EQ(logLines.at(7), "KelvoSDK: Loading Sonavex resources: 1");
        EXPECT_EQ(logLines.at(9), "KelvoSDK: Loading class from AVFoundation: " + c.avFoundation);
        EXPECT_EQ(logLines.at(10), "KelvoSDK: Loading class from MapKit: " + c.mapKit);
        EXPECT_EQ(logLines.back(), "KelvoSDK: Kelvo SDK integration checks FAILED!");
    }
}

TEST_F(KelvoSDKTest, TheIntegrationCheckStopsWithoutThePackagesResources) {
    // With no package folder the check for the category fails and ends the run after six lines, as
    // the later checks depend on it. The version is then logged as "(null)", while the check for
    // the class still passes.
    EXPECT_FALSE(makeState(harness.scratch.path / "absent")->testSDKIntegration());
    const std::vector<std::string> expected = {
        "KelvoSDK: Testing integration...",
        "KelvoSDK: SDK Version (null)",
        "KelvoSDK: Loading SDK info plist: 0",
        "KelvoSDK: Loading SDK class: 1",
        "KelvoSDK: Loading SDK category: 0",
        "KelvoSDK: Aborting SDK integration check. Categories required for further checks."};
    EXPECT_EQ(logLines, expected);
}

// Needs no fixture, because these values come from the real package's information file through the
// process-wide facade. A version raised in that file has to be changed here as well.
TEST(KelvoSDKInfo, VersionsComeFromThePackagesInformationFile) {
    EXPECT_EQ(KelvoSDK::bundleVersion(), "1");
    EXPECT_EQ(KelvoSDK::bundleVersionShortString(), "1.0.0");
    EXPECT_FALSE(KelvoSDK::isSandboxModeEnabled());
}
