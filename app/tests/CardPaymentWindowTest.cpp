// A card payment from the till page, end to end, in the real window: the page posts "kelvopay",
// the package's login comes up over the page and is typed through the X server, the checkout
// runs on the package's real screens against the back-end double, the simulated DEZ+ reader on
// the simulated Bluetooth LE radio takes a chip card, and the page is called back. Run under a
// virtual X server; a second ctest runs it with all it prints scanned for card numbers.
#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "app/PaymentBookkeeping.h"
#include "app/PaymentJournal.h"
#include "app/PaymentPackage.h"
#include "app/QuitQuestionAlert.h"
#include "app/tests/ScreenKeyTable.h"
#include "app/tests/TestDoubles.h"
#include "app/tests/TillPageWindow.h"
#include "app/tests/TillWindowFixture.h"
#include "payment/NRVUIElements/ZUDPhoneNumberValidator.h"
#include "payment/checkout/KelvoSDK.h"
#include "payment/screens/KLVPaymentCardReaderVC.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVSDKWelcomeViewController.h"
#include "payment/screens/ZUDKeychainManager.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/HostWindow.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/host/testing/RealInput.h"
#include "platform/host/testing/WebContentProcesses.h"
#include "platform/keychain/FileKeychain.h"
#include "platform/location/LocationManager.h"
#include "platform/location/TestLocationProvider.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"
#include "tools/backend-double/BackendDouble.h"
#include "tools/backend-double/CheckoutScreenRules.h"
#include "tools/payment-demo/PaymentDemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include <signal.h>
#include <sys/stat.h>

using namespace platform;
using json = nlohmann::json;

namespace {

constexpr const char* kTestAPIKey = "5b0e9d2c-3a71-4f8e-b6c4-91d07e2a8f35";
constexpr const char* kPageAddress = "127.0.6.48";

bool turnLoopUntil(const std::function<bool()>& done, Duration d = std::chrono::seconds(60)) {
    return hosttest::runUntil(done, d);
}

backenddouble::BackendDouble& backend() {
    return payment::test::sharedBackendDouble();
}

// The JSON-RPC methods the double received, in order.
std::vector<std::string> methods() {
    std::vector<std::string> seen;
    for (const auto& call : backend().calls()) {
        seen.push_back(call.value("method", ""));
    }
    return seen;
}

json callOf(const std::string& method) {
    for (const auto& call : backend().calls()) {
        if (call.value("method", "") == method) {
            return call;
        }
    }
    return json();
}

// The view controller shown in front of the till page, down the presented chain.
ui::ViewController::Ptr frontmost(const ui::ViewController::Ptr& root) {
    auto front = root;
    while (front && front->presentedViewController()) {
        front = front->presentedViewController();
    }
    return front;
}

// The class of a screen, for a failure message.
std::string classOf(const ui::ViewController::Ptr& screen) {
    if (!screen) {
        return "no screen";
    }
    const ui::ViewController& shown = *screen;
    return typeid(shown).name();
}

// The top screen of a navigation controller, or the controller itself.
ui::ViewController::Ptr topScreen(const ui::ViewController::Ptr& controller) {
    auto* navigation = dynamic_cast<ui::NavigationController*>(controller.get());
    return navigation && !navigation->viewControllers().empty()
               ? navigation->viewControllers().back()
               : controller;
}

class CardPaymentWindow : public apptest::TillWindowFixture, protected apptest::TillPageWindow {
protected:
    static void SetUpTestSuite() {
        // The reader manager's saved reader lives in the standard settings store, and its
        // Bluetooth LE central must meet the simulated radio: both before first use.
        static test::TempDir settingsDir;
        ::setenv("TILL_USER_DEFAULTS", (settingsDir / "settings.json").c_str(), 1);
        std::ofstream(settingsDir / "settings.json")
            << json{{AppDelegate::kPaymentAPIKeySetting, kTestAPIKey}}.dump();
        reader = new paymentdemo::SimulatedDezReader();
        reader->saveAsMerchantReader(UserDefaults::standardUserDefaults());
        apptest::startWindowing();
        ui::test::pinTestFonts();
        servePage(kPageAddress);
    }

    void SetUp() override {
        usePageServer();
        backend().setRules(paymentdemo::demoBackendRules());
        backend().clearRequests();
        payment::test::useBackendDouble(payment::NRVCashierWebService::defaultService(), backend());
        location::LocationManager::setBackend(locationProvider);
        locationProvider->presetAuthorizationStatus(
            location::AuthorizationStatus::AuthorizedWhenInUse);
        payment::ZUDKeychainManager::setSharedKeychain(keychain);

        launch(std::make_shared<AppDelegate>(), installPaymentPackage);
        ASSERT_TRUE(openWindowOnPage()) << "the test till page did not load";
    }
    void TearDown() override {
        turnLoopUntil([] { return HttpsClient::transfersInFlight() == 0; });
        // Servers a test stopped are back for the next one, whatever became of this one.
        EXPECT_TRUE(startPageServerAgain());
        if (backendStopped) {
            EXPECT_TRUE(backend().start().ok());
        }
        // Back to the console, where the card-number scan reads all the test's output.
        for (const auto& line : log.lines()) {
            std::cerr << line << "\n";
        }
        closeWindow();
        payment::ZUDKeychainManager::useSystemKeychain();
        AppDelegate::setShared(nullptr);
    }

    void post(const std::string& body) {
        evaluate("post('kelvopay', " + json(body).dump() + "); true");
    }

    json received() {
        json text = evaluate("JSON.stringify(window.tillTest.received)");
        return text.is_string() ? json::parse(text.get<std::string>(), nullptr, false) : json();
    }

    ui::ViewController::Ptr front() { return topScreen(frontmost(uiWindow->rootViewController())); }

    template <class Screen> std::shared_ptr<Screen> waitForScreen() {
        std::shared_ptr<Screen> found;
        turnLoopUntil([&] {
            found = std::dynamic_pointer_cast<Screen>(front());
            return found && found->view().window();
        });
        return found;
    }

    ui::Point centreOf(ui::View& view) {
        uiWindow->layoutTree();
        return view.convert(view.bounds().center(), nullptr);
    }

    bool clickOn(ui::View& view) { return input->click(centreOf(view)); }

    // The label or button in the tree that shows `title`, on screen.
    static ui::View* findTitled(ui::View& root, const std::string& title) {
        auto* label = dynamic_cast<ui::Label*>(&root);
        auto* button = dynamic_cast<ui::Button*>(&root);
        if (!root.isHidden() &&
            ((label && label->text() == title) || (button && button->currentTitle() == title))) {
            return &root;
        }
        for (const auto& child : root.subviews()) {
            if (auto* found = findTitled(*child, title)) {
                return found;
            }
        }
        return nullptr;
    }

    // The screen as drawn, compared with its reviewed reference.
    ::testing::AssertionResult looksLike(ui::View& view, const std::string& name) {
        // A sheet still sliding in would be drawn where it passes, not where it stays.
        if (!turnLoopUntil([] { return !ui::Animator::shared().isAnimating(); })) {
            return ::testing::AssertionFailure() << "the screens never came to rest";
        }
        uiWindow->layoutTree();
        auto png = ui::Renderer::snapshot(view, uiWindow->profile().scale)->pngData();
        return ui::test::matchesReference(png, "app/tests/references/" + name + ".png");
    }

    // Whether a label on screen under `root` shows `text` among its lines.
    static bool showsText(ui::View& root, const std::string& text) {
        if (root.isHidden()) {
            return false;
        }
        auto* label = dynamic_cast<ui::Label*>(&root);
        if (label && label->text().find(text) != std::string::npos) {
            return true;
        }
        for (const auto& child : root.subviews()) {
            if (showsText(*child, text)) {
                return true;
            }
        }
        return false;
    }

    ui::View& frontView() { return frontmost(uiWindow->rootViewController())->view(); }

    // The texts of the screens in front, their bars included, that read below 4.5:1.
    std::vector<std::string> unreadableInFront() {
        uiWindow->layoutTree();
        return ui::test::unreadableTexts(frontView());
    }

    // Waits for the gateway's approval in front of the card reader screen and checks that it
    // says what was paid, with which card, under which code.
    void expectApprovalOf(const std::string& amount,
                          const std::shared_ptr<payment::KLVPaymentCardReaderVC>& cardReader) {
        ASSERT_TRUE(turnLoopUntil(
            [&] {
                return front() != cardReader && !cardReader->view().window() &&
                       findTitled(frontView(), "Done");
            },
            std::chrono::seconds(40)))
            << testing::PrintToString(methods()) << classOf(front()) << " "
            << classOf(frontmost(uiWindow->rootViewController()));
        EXPECT_TRUE(turnLoopUntil([&] { return !ui::Animator::shared().isAnimating(); }));
        EXPECT_TRUE(showsText(frontView(), "\u20ac" + amount)) << "written as on the strip";
        EXPECT_TRUE(showsText(frontView(), "VISA \u2022\u2022\u2022\u2022 0119"));
        EXPECT_TRUE(showsText(frontView(), "Transaction code KL7Q2M"));
    }

    // Whether the approval's amount is on screen with nothing of the summary strip over it.
    ::testing::AssertionResult amountShownOnce(payment::KLVPaymentNavigationController& container) {
        uiWindow->layoutTree();
        ui::View* amount = findTitled(frontView(), "\u20ac12.50");
        if (!amount) {
            return ::testing::AssertionFailure() << "the approval shows no amount";
        }
        ui::Rect shown = amount->convert(amount->bounds(), nullptr);
        auto& bar = *container.paymentNavigationBar();
        ui::View& strip = bar.transactionSummaryView();
        ui::Rect clip = bar.clippingView().convert(bar.clippingView().bounds(), nullptr);
        ui::Rect drawn = strip.convert(strip.bounds(), nullptr).intersection(clip);
        bool stripShown = strip.window() && !strip.isHidden() && strip.alpha() > 0 &&
                          !bar.isHidden() && bar.window();
        if (stripShown && !drawn.intersection(shown).isEmpty()) {
            return ::testing::AssertionFailure()
                   << "the strip \"" << bar.transactionSummaryLabelRight().text()
                   << "\" is drawn at y " << drawn.y() << " over the amount at y " << shown.y();
        }
        return ::testing::AssertionSuccess();
    }

    // The summary strip of the card reader screen's container, once the screen is still.
    ::testing::AssertionResult stripShows(payment::KLVPaymentCardReaderVC& cardReader,
                                          const std::string& amount, const std::string& reference) {
        auto* container = dynamic_cast<payment::KLVPaymentNavigationController*>(
            cardReader.navigationController());
        if (!container || !container->paymentNavigationBar()) {
            return ::testing::AssertionFailure() << "the screen is not in the payment container";
        }
        auto& strip = container->paymentNavigationBar()->transactionSummaryLabelRight();
        // The merchant's currency in the locale's way: a decimal point or comma.
        std::string withComma = amount;
        std::replace(withComma.begin(), withComma.end(), '.', ',');
        if (!turnLoopUntil([&] {
                return strip.text().find(amount) != std::string::npos ||
                       strip.text().find(withComma) != std::string::npos;
            })) {
            return ::testing::AssertionFailure() << "the strip reads \"" << strip.text() << "\"";
        }
        return looksLike(container->paymentNavigationBar()->transactionSummaryView(), reference);
    }

    // Tabs until the button titled `title` has the focus; false when a round does not reach it.
    bool tabTo(const std::string& title) {
        for (int tabs = 0; tabs < 12; ++tabs) {
            ui::View* before = uiWindow->firstResponder();
            auto* focused = dynamic_cast<ui::Button*>(before);
            if (focused && focused->currentTitle() == title) {
                return true;
            }
            if (!input->key("Tab") ||
                !turnLoopUntil([&] { return uiWindow->firstResponder() != before; },
                               std::chrono::seconds(5))) {
                return false;
            }
        }
        return false;
    }

    // Logs the demo merchant in on the login screen in front, by the keyboard alone: Tab goes
    // round every field, button and link, and Return presses the default button wherever the
    // focus is.
    void logIn() {
        auto login = waitForScreen<payment::KLVSDKWelcomeViewController>();
        ASSERT_TRUE(login) << "the package's login is in front of the page";
        ASSERT_TRUE(turnLoopUntil([&] { return login->textFieldEmail().isFirstResponder(); }));
        EXPECT_TRUE(
            looksLike(frontmost(uiWindow->rootViewController())->view(), "card-payment-login"));
        EXPECT_EQ(unreadableInFront(), std::vector<std::string>{}) << "the login";
        ASSERT_TRUE(input->type(paymentdemo::kDemoUsername));
        ASSERT_TRUE(input->key("Return"));
        ASSERT_TRUE(turnLoopUntil([&] { return login->textFieldPassword().isFirstResponder(); }));
        ASSERT_TRUE(input->type(paymentdemo::kDemoPassword));
        ASSERT_TRUE(turnLoopUntil([&] { return login->buttonLogin().isEnabled(); }));
        const apptest::ScreenKeys& keys = apptest::screenKeys("login");
        for (const char* title : {keys.backButton, keys.defaultButton, "Forgot your password?"}) {
            ASSERT_TRUE(tabTo(title)) << title;
        }
        EXPECT_FALSE(login->isLoggingIn()) << "moving the focus pressed nothing";
        ASSERT_TRUE(input->key("Return"));
    }

    // The sale's login, when the package asks for one: nobody is logged in yet.
    void logInWhenAsked() {
        auto shown = [&] {
            return std::dynamic_pointer_cast<payment::KLVSDKWelcomeViewController>(front()) ||
                   std::dynamic_pointer_cast<payment::KLVPaymentCardReaderVC>(front());
        };
        ASSERT_TRUE(turnLoopUntil(shown));
        if (std::dynamic_pointer_cast<payment::KLVSDKWelcomeViewController>(front())) {
            logIn();
        }
    }

    // The record of open payments as it is on disk; null while there is none.
    static json journalOnDisk() {
        std::ifstream in(PaymentJournal::standardPath());
        return in ? json::parse(in, nullptr, false) : json();
    }

    // The first payment on disk; an empty object while there is none.
    static json firstOnDisk() {
        json journal = journalOnDisk();
        return journal.is_array() && !journal.empty() && journal[0].is_object() ? journal[0]
                                                                                : json::object();
    }

    // Waits until the payment on disk carries the client identifier of its checkout.
    static std::string waitForCheckoutOnDisk() {
        std::string checkout;
        turnLoopUntil([&] {
            checkout = firstOnDisk().value("checkout", "");
            return !checkout.empty();
        });
        return checkout;
    }

    // The till started again on the same disk: the bookkeeping reads the record, a new window
    // shows the page.
    void startTillAgain() {
        closeWindow();
        PaymentBookkeeping::setShared(
            std::make_shared<PaymentBookkeeping>(PaymentJournal::standardPath()));
        ASSERT_TRUE(openWindowOnPage()) << "the test till page did not load again";
    }

    // The demo's back end, its gateway holding the reader's start back until the test releases
    // "start" (the checkout's identifier is made by then), and its status call answering that
    // the payment went through.
    static void holdStartAndAnswerStatusPaid() {
        json rules = paymentdemo::demoBackendRules();
        for (auto& rule : rules) {
            if (rule.contains("run")) {
                rule["run"]["steps"][1]["hold"] = "start";
            }
        }
        rules.push_back(backenddouble::BackendDouble::resultRule(
            "getTransactionStatus", backenddouble::CheckoutScreenRules::result("11")));
        backend().setRules(rules);
    }

    std::shared_ptr<QuitQuestionAlert> quitQuestionShown() {
        std::shared_ptr<QuitQuestionAlert> alert;
        turnLoopUntil([&] {
            alert = std::dynamic_pointer_cast<QuitQuestionAlert>(
                frontmost(uiWindow->rootViewController()));
            return alert && alert->view().window() && !ui::Animator::shared().isAnimating();
        });
        return alert;
    }

    // The question answered with keeping the till open: the alert has gone and said so.
    bool tillKeptOpen() {
        const std::string kept = "the till stays open for the card payment under way";
        auto times = [&] {
            auto lines = log.lines();
            return size_t(std::count(lines.begin(), lines.end(), kept));
        };
        bool gone = turnLoopUntil([&] {
            return times() > keptOpenTimes && !std::dynamic_pointer_cast<QuitQuestionAlert>(
                                                  frontmost(uiWindow->rootViewController()));
        });
        keptOpenTimes = times();
        return gone;
    }

    static inline paymentdemo::SimulatedDezReader* reader = nullptr;
    apptest::LogCapture log;
    std::shared_ptr<FileKeychain> keychain = std::make_shared<FileKeychain>(dir / "keychain.json");
    std::shared_ptr<location::TestLocationProvider> locationProvider =
        std::make_shared<location::TestLocationProvider>();
    bool backendStopped = false;
    size_t keptOpenTimes = 0;
};

} // namespace

TEST_F(CardPaymentWindow, AChipPaymentOnTheSimulatedReaderCallsThePageBackWithTheReference) {
    post("1250-A17");
    logIn();
    ASSERT_TRUE(turnLoopUntil([&] { return !callOf("checkoutFlow").is_null(); }))
        << testing::PrintToString(methods());
    EXPECT_EQ(callOf("login")["params"].value("username", ""), paymentdemo::kDemoUsername);
    EXPECT_EQ(payment::ZUDPhoneNumberValidator::sharedInstance().countryCode(), "DE")
        << "phone numbers are read as the logged-in merchant's";

    auto cardReader = waitForScreen<payment::KLVPaymentCardReaderVC>();
    ASSERT_TRUE(cardReader) << "the card reader screen follows the login";
    // The reader's picture depends on how far the reader has got in real time; the strip with
    // the sale's amount does not.
    EXPECT_TRUE(stripShows(*cardReader, "12.50", "card-payment-summary-strip"));
    EXPECT_EQ(unreadableInFront(), std::vector<std::string>{}) << "the card reader screen";

    // A second request while this checkout runs is refused on the console only; it is the
    // request that failed, not the payment under way. A double click sends the same reference.
    log.clear();
    post("990-B18");
    ASSERT_TRUE(turnLoopUntil([&] {
        return log.contains(
            "the request for payment B18 was refused: payment A17 is under way (KelvoSDKError 51)");
    }));
    post("1250-A17");
    ASSERT_TRUE(turnLoopUntil([&] {
        return log.contains(
            "the request for payment A17 was refused: payment A17 is under way (KelvoSDKError 51)");
    }));
    EXPECT_FALSE(log.contains("payment A17 failed")) << testing::PrintToString(log.lines());
    EXPECT_TRUE(
        log.contains("KelvoSDK: Not presenting checkout as checkout is already in progress"));
    EXPECT_EQ(front(), cardReader);

    // The simulated reader runs the card through the relay; the gateway then shows its result.
    expectApprovalOf("12.50", cardReader);
    EXPECT_TRUE(
        looksLike(frontmost(uiWindow->rootViewController())->view(), "card-payment-result"));
    EXPECT_EQ(unreadableInFront(), std::vector<std::string>{}) << "the approval";
    const json checkout = callOf("checkout");
    EXPECT_EQ(checkout["params"].value("amount", ""), "12.50");
    EXPECT_EQ(checkout["params"]["affiliate"].value("currency", ""), "EUR");
    EXPECT_EQ(checkout["params"]["reader"].value("connection_type", ""), "btle");
    const json flow = callOf("checkoutFlow")["params"];
    EXPECT_EQ(flow.value("transaction_value", ""), "12.50");
    EXPECT_EQ(flow.value("payment_options", json()), json({"cardreader", "mobilepayment"}));
    EXPECT_EQ(methods(), (std::vector<std::string>{"login", "checkoutFlow", "checkout", "start",
                                                   "send_responses", "send_responses"}));
    EXPECT_FALSE(reader->reader().commands().empty()) << "the card went through the reader";
    EXPECT_TRUE(payment::KelvoSDK::checkoutInProgress());

    ASSERT_TRUE(clickOn(*findTitled(frontmost(uiWindow->rootViewController())->view(), "Done")));
    ASSERT_TRUE(
        turnLoopUntil([&] { return !uiWindow->rootViewController()->presentedViewController(); },
                      std::chrono::seconds(30)))
        << "the screens close";
    ASSERT_TRUE(turnLoopUntil([&] { return !received().empty(); }, std::chrono::seconds(20)))
        << testing::PrintToString(methods());
    EXPECT_EQ(received(), json::array({{{"name", "iOsKelvoPaymentResult"}, {"args", {"A17"}}}}));
    EXPECT_TRUE(log.contains("payment A17 approved, transaction KL7Q2M"));
    EXPECT_FALSE(log.contains("dropped")) << "closing a finished payment loses no event";

    // The demo's double plays its run again: the next sale is paid the same way, with no
    // alert and no "status unknown" over its approval.
    post("990-B18");
    auto second = waitForScreen<payment::KLVPaymentCardReaderVC>();
    ASSERT_TRUE(second) << "the next sale opens the card reader screen";
    EXPECT_TRUE(stripShows(*second, "9.90", "card-payment-summary-strip-second"));
    expectApprovalOf("9.90", second);
    EXPECT_FALSE(findTitled(frontView(), "Payment status unknown"));
    EXPECT_FALSE(uiWindow->currentAlert()) << "no alert over the approval";
    const apptest::ScreenKeys& keys = apptest::screenKeys("approval");
    ASSERT_TRUE(tabTo(keys.defaultButton)) << "Tab reaches the approval's button";
    ASSERT_TRUE(input->key("shift+Tab"));
    ASSERT_TRUE(input->key("Return")) << "Return presses it wherever the focus is";
    ASSERT_TRUE(turnLoopUntil([&] { return received().size() == 2; }, std::chrono::seconds(30)))
        << testing::PrintToString(methods());
    EXPECT_EQ(received()[1], json({{"name", "iOsKelvoPaymentResult"}, {"args", {"B18"}}}));
}

// The page's process killed while a card is paid: the till says so in place of the frozen page
// and loads the page again with the pauses of a failed load. The payment ends on its own
// screens; its result waits for a page to take it, which the stopped page server holds back
// until the test starts it again.
TEST_F(CardPaymentWindow, AKilledPageProcessIsReloadedAndThePageStillGetsThePayment) {
    post("1250-A17");
    logInWhenAsked();
    auto cardReader = waitForScreen<payment::KLVPaymentCardReaderVC>();
    ASSERT_TRUE(cardReader) << "the card reader screen follows the login";
    expectApprovalOf("12.50", cardReader);

    stopPageServer();
    log.clear();
    auto processes = hosttest::webContentProcesses();
    ASSERT_FALSE(processes.empty()) << "the page runs in a process of its own";
    for (pid_t pid : processes) {
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
    }
    ASSERT_TRUE(turnLoopUntil([&] { return till->pageLoadFailureView() != nullptr; }))
        << "the frozen page is covered";
    EXPECT_EQ(till->pageLoadFailureView()->reasonLabel().text(),
              "The page's process crashed.\n" + till->pageAddress());
    EXPECT_TRUE(log.contains(
        "the till page stopped: the page's process crashed; it is loaded again in 2 seconds"));

    // The approval's way out, by Escape.
    ASSERT_EQ(std::string(apptest::screenKeys("approval").backButton), "Done");
    ASSERT_TRUE(input->key("Escape"));
    ASSERT_TRUE(
        turnLoopUntil([&] { return !uiWindow->rootViewController()->presentedViewController(); },
                      std::chrono::seconds(30)))
        << "the payment's screens close as they would over a live page";
    ASSERT_TRUE(turnLoopUntil([&] { return till->keptPaymentResults() == 1; }));
    auto& countdown = till->pageLoadFailureView()->countdownLabel();
    ASSERT_TRUE(turnLoopUntil([&] { return countdown.text() == "Trying again in 4 seconds."; }))
        << "the reload was tried and failed: " << countdown.text();
    EXPECT_EQ(till->keptPaymentResults(), 1u) << "the result waits for a page";

    ASSERT_TRUE(startPageServerAgain());
    ASSERT_TRUE(turnLoopUntil([&] { return till->pageLoadFailureView() == nullptr; }))
        << "the page is back by itself";
    ASSERT_TRUE(turnLoopUntil([&] { return !received().empty(); }));
    EXPECT_EQ(received(), json::array({{{"name", "iOsKelvoPaymentResult"}, {"args", {"A17"}}}}));
    EXPECT_EQ(till->keptPaymentResults(), 0u);
}

// The back end is down when a sale starts: the page is told nothing, as before, and the
// cashier learns why Pay did nothing.
TEST_F(CardPaymentWindow, ASaleWithThePaymentServiceDownTellsTheCashierWhy) {
    if (!payment::KelvoSDK::isLoggedIn()) {
        std::optional<bool> loggedIn;
        payment::KelvoSDK::loginWithToken(
            "demo-token", [&](bool success, const std::optional<Error>&) { loggedIn = success; });
        ASSERT_TRUE(turnLoopUntil([&] { return loggedIn.has_value(); }));
        ASSERT_TRUE(*loggedIn);
    }
    backend().stop();
    backendStopped = true;
    log.clear();
    post("990-B18");
    ASSERT_TRUE(turnLoopUntil([&] { return uiWindow->currentAlert() != nullptr; }))
        << testing::PrintToString(log.lines());
    auto* alert = uiWindow->currentAlert();
    EXPECT_EQ(alert->title(), "Card payment not started");
    EXPECT_EQ(alert->message(), "No connection to the payment service.");
    EXPECT_EQ(ui::test::unreadableTexts(*alert), std::vector<std::string>{});
    EXPECT_TRUE(log.contains("KelvoSDKError 50")) << "the console says what it said before";
    EXPECT_FALSE(payment::KelvoSDK::checkoutInProgress());
    EXPECT_FALSE(uiWindow->rootViewController()->presentedViewController());

    ASSERT_TRUE(clickOn(*findTitled(*alert, "OK")));
    ASSERT_TRUE(turnLoopUntil([&] { return uiWindow->currentAlert() == nullptr; }));
    EXPECT_TRUE(received().empty()) << "the page is told nothing, as before";
}

// At the phone width the approval's own amount is the one on screen: the card reader screen's
// strip does not stay painted over it, nor once the window is widened again.
TEST_F(CardPaymentWindow, TheApprovalShowsTheAmountOnceAtThePhoneWidthAndWhenWidened) {
    post("1250-A17");
    logInWhenAsked();
    auto cardReader = waitForScreen<payment::KLVPaymentCardReaderVC>();
    ASSERT_TRUE(cardReader) << "the card reader screen follows the login";
    auto* container =
        dynamic_cast<payment::KLVPaymentNavigationController*>(cardReader->navigationController());
    ASSERT_TRUE(container && container->paymentNavigationBar());
    ASSERT_TRUE(input->resize(375, 700));
    ASSERT_TRUE(turnLoopUntil([&] { return uiWindow->bounds().width() == 375; }));
    expectApprovalOf("12.50", cardReader);
    EXPECT_TRUE(amountShownOnce(*container)) << "at the phone width";

    ASSERT_TRUE(input->resize(1024, 768));
    ASSERT_TRUE(turnLoopUntil([&] { return uiWindow->bounds().width() == 1024; }));
    EXPECT_TRUE(turnLoopUntil([] { return !ui::Animator::shared().isAnimating(); }));
    EXPECT_TRUE(amountShownOnce(*container)) << "widened";
    ASSERT_TRUE(clickOn(*findTitled(frontView(), "Done")));
    ASSERT_TRUE(turnLoopUntil([&] { return !received().empty(); }, std::chrono::seconds(30)));
}

// A till killed while a card is paid leaves its record on disk as it stood: the payment, its
// amount and the checkout's client identifier, with no outcome. Started again, the till asks
// the back end's status call and hands the page what it answers, once.
TEST_F(CardPaymentWindow, APaymentCutOffByAKillIsAskedOfTheBackEndAtTheNextStart) {
    holdStartAndAnswerStatusPaid();
    post("1250-A17");
    logInWhenAsked();
    auto cardReader = waitForScreen<payment::KLVPaymentCardReaderVC>();
    ASSERT_TRUE(cardReader) << "the card reader screen follows the login";
    const std::string checkout = waitForCheckoutOnDisk();
    ASSERT_FALSE(checkout.empty()) << journalOnDisk().dump();
    // What a kill at this moment leaves behind: every change was on disk before it returned.
    const json leftByKill = journalOnDisk();
    const json payment = firstOnDisk();
    EXPECT_EQ(payment.value("reference", ""), "A17");
    EXPECT_EQ(payment.value("amount", ""), "12.50");
    EXPECT_EQ(payment.value("currency", ""), "EUR");
    EXPECT_EQ(payment.value("outcome", ""), "unknown");
    struct stat file {
    }, folder{};
    ASSERT_EQ(::stat(PaymentJournal::standardPath().c_str(), &file), 0);
    ASSERT_EQ(::stat(PaymentJournal::standardPath().parent_path().c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    backend().release("start");

    // The console hears the approval when it arrives, before the cashier closes the screens.
    expectApprovalOf("12.50", cardReader);
    EXPECT_TRUE(turnLoopUntil([&] {
        return log.contains("payment A17 approved, transaction KL7Q2M") &&
               firstOnDisk().value("outcome", "") == "approved";
    })) << journalOnDisk().dump();
    EXPECT_TRUE(received().empty()) << "the page hears of it when the checkout ends, as before";
    ASSERT_TRUE(clickOn(*findTitled(frontView(), "Done")));
    ASSERT_TRUE(turnLoopUntil([&] { return !received().empty(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(turnLoopUntil([&] { return journalOnDisk() == json::array(); }))
        << "the page took it: " << journalOnDisk().dump();

    std::ofstream(PaymentJournal::standardPath()) << leftByKill.dump();
    backend().clearRequests();
    log.clear();
    startTillAgain();
    EXPECT_TRUE(log.contains("payment A17 found open from an earlier run: its outcome is asked "
                             "of the payment service"));
    ASSERT_TRUE(turnLoopUntil([&] { return !received().empty(); }))
        << testing::PrintToString(methods()) << testing::PrintToString(log.lines());
    EXPECT_EQ(received(), json::array({{{"name", "iOsKelvoPaymentResult"}, {"args", {"A17"}}}}));
    EXPECT_EQ(callOf("getTransactionStatus")["params"].value("client_transaction_id", ""),
              checkout);
    EXPECT_TRUE(log.contains("payment A17 approved, transaction TC-4711"));
    ASSERT_TRUE(turnLoopUntil([&] { return journalOnDisk() == json::array(); }));

    startTillAgain();
    EXPECT_TRUE(PaymentBookkeeping::shared().journal().payments().empty())
        << "nothing is left to reach the page a second time";
}

// Closing the window while a card is paid asks first; keeping the till open is the default for
// Return and Escape alike. Quitting anyway leaves the payment on disk, and the next start asks
// the back end and hands the page the approval.
TEST_F(CardPaymentWindow, ClosingDuringAPaymentAsksAndTheNextStartStillCallsThePageBack) {
    holdStartAndAnswerStatusPaid();
    post("1250-A17");
    logInWhenAsked();
    ASSERT_TRUE(waitForScreen<payment::KLVPaymentCardReaderVC>());
    const std::string checkout = waitForCheckoutOnDisk();
    ASSERT_FALSE(checkout.empty());

    ASSERT_TRUE(input->key("ctrl+q"));
    auto question = quitQuestionShown();
    ASSERT_TRUE(question) << "Ctrl+Q asks while the payment is under way";
    EXPECT_EQ(question->title(), "A card payment is under way.");
    ASSERT_EQ(question->actions().size(), 2u);
    EXPECT_EQ(question->actions()[0]->title(), "Keep the till open");
    EXPECT_EQ(question->actions()[1]->title(), "Quit anyway");
    ASSERT_TRUE(input->key("Return"));
    ASSERT_TRUE(tillKeptOpen());
    EXPECT_FALSE(closedByQuit) << "Return keeps the till open";

    // The desktop's close button closes the window the same way.
    gtk_window_close(window->gtkWindow());
    ASSERT_TRUE(quitQuestionShown()) << "the close button asks too";
    ASSERT_TRUE(input->key("Escape"));
    ASSERT_TRUE(tillKeptOpen());
    EXPECT_FALSE(closedByQuit) << "Escape keeps the till open";
    EXPECT_TRUE(payment::KelvoSDK::checkoutInProgress()) << "the payment runs on";

    ASSERT_TRUE(input->key("ctrl+q"));
    question = quitQuestionShown();
    ASSERT_TRUE(question);
    ASSERT_TRUE(clickOn(*question->panel().button(1)));
    ASSERT_TRUE(turnLoopUntil([&] { return closedByQuit; })) << "Quit anyway quits";
    EXPECT_TRUE(log.contains("payment A17 left open by a quit: its outcome is asked of the "
                             "payment service at the next start"));
    EXPECT_EQ(firstOnDisk().value("checkout", ""), checkout);

    // The process would end here; the payment's screens, still on in this one, are finished
    // after the next start, with nothing of theirs reaching the new till.
    auto quitScreens = uiWindow;
    log.clear();
    startTillAgain();
    ASSERT_TRUE(turnLoopUntil([&] { return !received().empty(); }))
        << testing::PrintToString(methods()) << testing::PrintToString(log.lines());
    EXPECT_EQ(received(), json::array({{{"name", "iOsKelvoPaymentResult"}, {"args", {"A17"}}}}));
    EXPECT_TRUE(log.contains("payment A17 approved, transaction TC-4711"));
    ASSERT_TRUE(turnLoopUntil([&] { return journalOnDisk() == json::array(); }));

    backend().release("start");
    ui::Button* done = nullptr;
    ASSERT_TRUE(turnLoopUntil(
        [&] {
            done = dynamic_cast<ui::Button*>(
                findTitled(frontmost(quitScreens->rootViewController())->view(), "Done"));
            return done != nullptr;
        },
        std::chrono::seconds(40)));
    done->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(turnLoopUntil([] { return !payment::KelvoSDK::checkoutInProgress(); }));
    EXPECT_EQ(received().size(), 1u) << "the page heard of the payment once";
}
