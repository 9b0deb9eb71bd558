/*
 * Checks how a card payment request from the till page is read, refused or let through to the
 * login and the checkout. Plain tests call the parser and the limit check directly. The fixture
 * tests post a "kelvopay" body through a fake web view, turn the loop, and then read the alert,
 * the log and the recorded screens. The settings store, the checkout screens, the web service and
 * the back-end double are shared beyond a single test, so what a test or fixture changes there has
 * to be put back or set afresh.
 */
#include "app/CardPaymentBody.h"
#include "app/CardPaymentCeiling.h"
#include "app/SaleNotStartedAlert.h"
#include "app/ViewController.h"
#include "app/tests/TestDoubles.h"
#include "payment/checkout/KLVKelvoSDKError.h"
#include "payment/checkout/tests/RecordingCheckoutScreens.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "tools/backend-double/BackendDouble.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

TEST(CardPaymentBody, SplitsAtTheFirstDashAndTakesOnlyWholeCents) {
    struct Case {
        const char* body;
        bool accepted;
        const char* amount;
        const char* reference;
        const char* total;
    };
    // Only the first dash separates, so "1250-A-17" keeps "A-17" as its reference. The longest
    // accepted amount here has 15 digits and the 16-digit row is refused. Zero is refused however
    // many zeros spell it.
    const Case cases[] = {
        {"1250-A17", true, "1250", "A17", "12.5"},
        {"1250-A-17", true, "1250", "A-17", "12.5"},
        {"1250-", false, "", "", ""},
        {"000-A17", false, "", "", ""},
        {"0-A17", false, "", "", ""},
        {"999999999999999-R", true, "999999999999999", "R", "9999999999999.99"},
        {"1250", false, "", "", ""},
        {"-A17", false, "", "", ""},
        {"abc-A17", false, "", "", ""},
        {"12.5-A17", false, "", "", ""},
        {"+125-A17", false, "", "", ""},
        {"1000000000000000-R", false, "", "", ""},
    };
    for (const auto& c : cases) {
        auto parsed = parseCardPaymentBody(c.body);
        // Stops the test on a mismatch, because the lines below read through the parsed value.
        ASSERT_EQ(parsed.ok(), c.accepted) << c.body;
        if (!c.accepted) {
            continue;
        }
        EXPECT_EQ(parsed->amountText, c.amount);
        EXPECT_EQ(parsed->reference, c.reference);
        // Compares decimal values and not text: 1250 cents must equal 12.5.
        EXPECT_EQ(totalFromCents(parsed->amountText), payment::Decimal::parse(c.total)) << c.body;
    }
}

namespace {

// The till screen in a window, on the package's facade with its screens recorded: nobody is
// logged in, so every request meets the login first.
class CardPaymentRequest : public ::testing::Test {
protected:
    // The fake web view and the recording screens go in before the controller is made, so that the
    // latest fake view is the one this controller uses. The loop then runs what start-up queued,
    // and the log is cleared so that tests see just the lines of their own requests.
    void SetUp() override {
        FakeWebView::install();
        payment::setCheckoutScreens(screens);
        controller = ViewController::make();
        window->makeKeyAndVisible();
        window->setRootViewController(controller);
        web = FakeWebView::latest();
        ASSERT_TRUE(web);
        loop.runPending();
        log.clear();
    }
    // The screens are set for the whole package, not for one fixture, so they are taken out again
    // before the next test.
    void TearDown() override { payment::setCheckoutScreens(nullptr); }

    HeadlessLoop loop;
    apptest::LogCapture log;
    // Handed to the package in SetUp and read back by the tests. A login stays in the list after
    // it has ended, so its size counts the logins of the whole test.
    std::shared_ptr<payment::testing::RecordingCheckoutScreens> screens =
        std::make_shared<payment::testing::RecordingCheckoutScreens>();
    std::shared_ptr<ui::Window> window = ui::make<ui::Window>();
    std::shared_ptr<ViewController> controller;
    std::shared_ptr<FakeWebView> web;
};

} // namespace

TEST_F(CardPaymentRequest, RefusedBodiesStartNothingAndTellTheCashier) {
    const std::string unreadable = "The card payment was not started. The till page sent an "
                                   "amount or sale reference the till cannot read.";
    // The body is JSON and not a string, so that one row can post the bare number 1250. A row
    // without a ceiling runs against the default of 1000000.00, which is 100000000 cents:
    // 100000001 is one cent above it. The row with 15 digits parses as an amount and is stopped by
    // the ceiling alone.
    struct Case {
        nlohmann::json body;
        std::optional<long> ceilingCents;
        const char* why;
        std::string cashier;
    } cases[] = {
        {"1250", std::nullopt, "no \"-\"", unreadable},
        {"abc-A17", std::nullopt, "not a whole number of cents", unreadable},
        {"12.5-A17", std::nullopt, "not a whole number of cents", unreadable},
        {"-A17", std::nullopt, "not a whole number of cents", unreadable},
        {"1250-", std::nullopt, "the sale reference is empty", unreadable},
        {"0-A17", std::nullopt, "the amount is zero",
         "The card payment was not started. The amount is zero."},
        {"000-A17", std::nullopt, "the amount is zero",
         "The card payment was not started. The amount is zero."},
        {"999999999999999-R", std::nullopt, "above the till's ceiling of 1000000.00",
         "The card payment was not started. The amount is above the till's ceiling of "
         "1000000.00."},
        {"100000001-R", std::nullopt, "above the till's ceiling of 1000000.00",
         "The card payment was not started. The amount is above the till's ceiling of "
         "1000000.00."},
        {"5001-R", 5000, "above the till's ceiling of 50.00",
         "The card payment was not started. The amount is above the till's ceiling of 50.00."},
        {1250, std::nullopt, "its body is number, not text",
         "The card payment was not started. The till page sent it in a form the till cannot "
         "read."},
    };
    auto& settings = UserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        if (c.ceilingCents) {
            settings.setInteger(*c.ceilingCents, "cardPaymentCeilingCents");
        }
        log.clear();
        web->post("kelvopay", c.body);
        loop.runPending();
        // Removed only after the loop has handled the request, and before the next row, which
        // would otherwise inherit this ceiling.
        settings.removeObjectForKey("cardPaymentCeilingCents");
        EXPECT_TRUE(log.contains("the page's \"kelvopay\" request is refused: "))
            << "the console says why";
        EXPECT_TRUE(log.contains(c.why));
        ui::AlertView* alert = window->currentAlert();
        ASSERT_TRUE(alert) << "the cashier sees the refusal";
        EXPECT_EQ(alert->title(), "Request refused");
        EXPECT_EQ(alert->message(), c.cashier);
        // An alert left up would take in the next row's refusal as a count, and that row's own
        // message would not be found.
        alert->dismissWithClickedButton(0, false);
        loop.runPending();
    }
    EXPECT_TRUE(screens->logins.empty()) << "no screen came up for a refused request";
    EXPECT_FALSE(controller->presentedViewController());
    EXPECT_TRUE(web->evaluatedScripts().empty()) << "nothing was paid, nothing called back";
}

TEST_F(CardPaymentRequest, RefusalsWhileTheAlertIsUpJoinItAsACount) {
    // The loop is not turned between the posts, so no alert can be dismissed among them. The first
    // refusal gives the message and the other 23 of the 24 become the count.
    for (int i = 0; i < 24; ++i) {
        web->post("kelvopay", "1250");
    }
    loop.runPending();
    ui::AlertView* alert = window->currentAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "The card payment was not started. The till page sent an amount "
                                "or sale reference the till cannot read.\n(and 23 more refused)");
    alert->dismissWithClickedButton(0, false);
    loop.runPending();
    EXPECT_FALSE(window->currentAlert()) << "one alert to click away, not twenty-four";

    // A number in place of text is refused with another message, which shows that the new alert
    // carries over neither the old text nor its count.
    web->post("kelvopay", 1250);
    loop.runPending();
    alert = window->currentAlert();
    ASSERT_TRUE(alert) << "a refusal after the alert has gone brings up a new one";
    EXPECT_EQ(alert->message(),
              "The card payment was not started. The till page sent it in a form the till "
              "cannot read.");
}

TEST_F(CardPaymentRequest, ASecondRequestWhileTheLoginIsUpIsRefusedForTheCashier) {
    web->post("kelvopay", "1250-A17");
    loop.runPending();
    ASSERT_EQ(screens->logins.size(), 1u);
    ASSERT_TRUE(controller->presentedViewController());
    log.clear();

    // This body is well formed and below the ceiling, so the open login is the one reason left to
    // refuse it.
    web->post("kelvopay", "1300-B18");
    loop.runPending();
    EXPECT_EQ(screens->logins.size(), 1u);
    EXPECT_TRUE(log.contains("the page's \"kelvopay\" request is refused: a screen is open over "
                             "the page already"));
    ui::AlertView* alert = window->currentAlert();
    ASSERT_TRUE(alert) << "the cashier learns that the second payment did not start";
    EXPECT_EQ(alert->message(), "The card payment was not started. Another screen is open over "
                                "the till page: finish or close it first.");
}

TEST_F(CardPaymentRequest, AmountsUpToTheCeilingGoOnToTheLogin) {
    auto& settings = UserDefaults::standardUserDefaults();
    // Exactly the default ceiling, 1000000.00 in cents: the limit itself is still allowed.
    web->post("kelvopay", "100000000-R");
    loop.runPending();
    EXPECT_EQ(screens->logins.size(), 1u);
    EXPECT_FALSE(window->currentAlert());
    // Ends the first login without an error, as a cancel does. While it was up, the next request
    // would be refused for the open screen.
    screens->logins[0]->report(std::nullopt, false);
    loop.runPending();

    settings.setInteger(5000, "cardPaymentCeilingCents");
    web->post("kelvopay", "5000-R");
    loop.runPending();
    settings.removeObjectForKey("cardPaymentCeilingCents");
    // Two in all: the cancelled login and the one for 5000 cents, which equals the lowered ceiling
    // of 50.00.
    EXPECT_EQ(screens->logins.size(), 2u);
    EXPECT_FALSE(window->currentAlert());
}

TEST_F(CardPaymentRequest, TheLoginComesFirstAndAFailedOrCancelledOneEndsTheRequest) {
    web->post("kelvopay", "1250-A17");
    loop.runPending();
    ASSERT_EQ(screens->logins.size(), 1u);
    EXPECT_TRUE(controller->presentedViewController());

    // The same login reports twice: first a failure with an error, which is logged, then an end
    // with neither success nor error. After both, no checkout screen may have opened and no script
    // may have run in the page.
    screens->logins[0]->report(Error("NRVWebServiceError", 3, "wrong password"), false);
    loop.runPending();
    EXPECT_TRUE(log.contains("login failed"));
    log.clear();
    screens->logins[0]->report(std::nullopt, false);
    loop.runPending();
    EXPECT_TRUE(screens->stepControllers.empty());
    EXPECT_TRUE(screens->containers.empty());
    EXPECT_TRUE(web->evaluatedScripts().empty());
}

TEST_F(CardPaymentRequest, ASaleThatFoundNoPaymentServiceTellsTheCashier) {
    struct Case {
        Error error;
        bool alert;
    };
    const Error refused(urlErrorDomain, -1004, "Could not connect to server");
    Error wrapped("JSONRPCError", 7, "the call failed");
    // Puts the connection error one level deeper, so the second row passes only if the search
    // follows the underlying errors beyond the first.
    wrapped.underlying = std::make_shared<Error>(refused);
    // The alert needs both a failed checkout and a connection error beneath it. A server's
    // refusal, no underlying error, or a checkout already in progress brings up none, even when
    // the last of these carries the connection error.
    const Case cases[] = {
        {payment::sdkErrorWithCode(payment::KLVKelvoSDKErrorCheckoutFailed, refused), true},
        {payment::sdkErrorWithCode(payment::KLVKelvoSDKErrorCheckoutFailed, wrapped), true},
        {payment::sdkErrorWithCode(payment::KLVKelvoSDKErrorCheckoutFailed,
                                   Error("JSONRPCServerError", 2, "refused")),
         false},
        {payment::sdkErrorWithCode(payment::KLVKelvoSDKErrorCheckoutFailed), false},
        {payment::sdkErrorWithCode(payment::KLVKelvoSDKErrorCheckoutInProgress, refused), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // Called directly with a made-up error, so no sale has to be started.
        alertWhenPaymentServiceUnreachable(c.error);
        loop.runPending();
        ui::AlertView* alert = window->currentAlert();
        ASSERT_EQ(alert != nullptr, c.alert);
        if (alert) {
            EXPECT_EQ(alert->title(), "Card payment not started");
            EXPECT_EQ(alert->message(), "No connection to the payment service.");
            alert->dismissWithClickedButton(0, false);
            loop.runPending();
        }
    }
}

namespace {

// The same till screen with a merchant logged in at the back-end double, whose settings carry
// a checkout limit of 50.00.
class CardPaymentForMerchant : public CardPaymentRequest {
protected:
    // The double is shared between tests, so rules and requests of an earlier one are cleared
    // first. The login rule has to be in place before the token login is sent, since its answer
    // carries the merchant's limit.
    void SetUp() override {
        CardPaymentRequest::SetUp();
        auto& backend = payment::test::sharedBackendDouble();
        backend.setRules(nlohmann::json::array());
        backend.clearRequests();
        payment::test::useBackendDouble(webService(), backend);
        auto answer = nlohmann::json::parse(
            std::ifstream(std::string(TILL_SOURCE_DIR) +
                          "/payment/webservice/tests/fixtures/settings/login.json"));
        answer["settings"]["max_checkout_amount"] = "50.00";
        backend.setRules(
            nlohmann::json::array({backenddouble::BackendDouble::resultRule("login", answer),
                                   backenddouble::BackendDouble::errorRule(
                                       "checkoutFlow", {{"code", 500}, {"message", "closed"}})}));
        bool done = false;
        webService().loginWithToken("tok-1", [&](bool, const auto&) { done = true; });
        ASSERT_TRUE(loop.runUntil([&] { return done; }));
        ASSERT_TRUE(webService().isLoggedIn());
        // Drops the login's own request, so that the tests count from a logged-in till with no
        // calls made.
        backend.clearRequests();
        log.clear();
    }
    // Waits for running transfers before logging out. The service is one shared instance, and the
    // tests of the base fixture expect nobody to be logged in.
    void TearDown() override {
        loop.runUntil([] { return HttpsClient::transfersInFlight() == 0; });
        webService().setAccessToken(std::nullopt);
        CardPaymentRequest::TearDown();
    }

    static payment::NRVCashierWebService& webService() {
        return payment::NRVCashierWebService::defaultService();
    }
    // Counts by method name; a call without one reads as empty text and is not counted.
    static size_t checkoutCalls() {
        size_t count = 0;
        for (const auto& call : payment::test::sharedBackendDouble().calls()) {
            count += call.value("method", "") == "checkoutFlow" ? 1 : 0;
        }
        return count;
    }
};

} // namespace

// The limit is inclusive: 50.00 passes and 50.01 does not. A merchant without a limit is not held
// to one here, even at 1000000.
TEST(CardPaymentLimit, TheMerchantsLimitItselfIsAllowed) {
    const auto limit = payment::Decimal::parse("50.00");
    EXPECT_TRUE(checkMerchantCheckoutLimit(*payment::Decimal::parse("50.00"), limit));
    EXPECT_TRUE(checkMerchantCheckoutLimit(*payment::Decimal::parse("1000000"), std::nullopt));
    EXPECT_FALSE(checkMerchantCheckoutLimit(*payment::Decimal::parse("50.01"), limit));
}

TEST_F(CardPaymentForMerchant, AnAmountAboveTheMerchantsLimitIsRefusedBeforeTheCheckout) {
    // 5001 cents is 50.01, one cent above the merchant's 50.00 but far below the till's default
    // ceiling, so only the merchant's limit can refuse it.
    web->post("kelvopay", "5001-R");
    loop.runPending();
    EXPECT_TRUE(log.contains("above the merchant's limit of 50.00"));
    ui::AlertView* alert = window->currentAlert();
    ASSERT_TRUE(alert) << "the cashier sees the refusal";
    EXPECT_EQ(alert->message(), "The card payment was not started. The amount is above the "
                                "merchant's limit of 50.00.");
    alert->dismissWithClickedButton(0, false);
    // A checkout call still on its way would be missed by the count, so the transfers have to end
    // first.
    EXPECT_TRUE(loop.runUntil([] { return HttpsClient::transfersInFlight() == 0; }));
    EXPECT_EQ(checkoutCalls(), 0u);
    EXPECT_TRUE(screens->containers.empty());
    EXPECT_TRUE(screens->logins.empty());
}
