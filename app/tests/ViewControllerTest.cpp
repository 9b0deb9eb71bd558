/*
 * Checks how the till's view controller turns what the page does into native requests, navigation
 * decisions, console lines and scripts, without a real window or web engine. The fixture installs
 * a fake web view and a recording opener, writes a strings table and only then builds the
 * controller, which loads its page from that table. Tests drive the fake with post, navigate and
 * fail, and read the outcome from the recorded calls, the opened addresses and the captured log.
 * Work that is put off to the main queue shows up after the headless loop has been run.
 */
#include "app/ScriptMessageNames.h"
#include "app/tests/RecordingViewController.h"
#include "app/tests/TestDoubles.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StoreReviewController.h"
#include "platform/foundation/URLOpener.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/testing/FakeWebView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace platform;
using json = nlohmann::json;

namespace {

using apptest::RecordingOpener;

class ViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake has to be installed before the controller makes its view; otherwise latest()
        // would not return the web view that belongs to this controller.
        FakeWebView::install();
        URLOpener::setShared(opener);
        StoreReviewController::setHandler([this] { ++reviews; });
        std::ofstream(dir / "page.strings") << R"("protocolHome" = "http";
"till.example.com" = "127.0.0.1:8123";
"socialNetworkHost" = "social.test";
)";
        Bundle::mainBundle().setOverrideStrings(dir / "page.strings");
        controller = RecordingViewController::make();
        controller->view();
        web = FakeWebView::latest();
        ASSERT_TRUE(web);
        // Building the controller may already have written to the console. Clearing here lets the
        // tests compare the whole log with what their own steps produced.
        log.clear();
    }
    void TearDown() override {
        URLOpener::setShared(nullptr);
        StoreReviewController::setHandler({});
    }

    // Declared first, so it is built before the controller and the web view and destroyed after
    // them.
    HeadlessLoop loop;
    apptest::LogCapture log;
    test::TempDir dir;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    int reviews = 0;
    std::shared_ptr<RecordingViewController> controller;
    std::shared_ptr<FakeWebView> web;
};

// A load error as the web view reports it, with the address that failed in userInfo. The
// controller decides by that address, not by the code, whether the desktop gets it.
Error failure(const std::string& failingURL) {
    Error e("NSURLErrorDomain", -1009, "The Internet connection appears to be offline.");
    e.userInfo[kErrorFailingURLStringKey] = failingURL;
    return e;
}

} // namespace

TEST_F(ViewControllerTest, LoadsThePageAddressComposedFromTheStringsTable) {
    ASSERT_EQ(web->loadedRequests().size(), 1u);
    EXPECT_EQ(web->loadedRequests()[0].url, "http://127.0.0.1:8123?mobile=iOsV4");
    EXPECT_EQ(web->loadedRequests()[0].timeoutInterval, seconds(60));
    EXPECT_EQ(controller->pageAddress(), "http://127.0.0.1:8123?mobile=iOsV4");
    EXPECT_EQ(web->navigationDelegate(), controller);
    EXPECT_EQ(web->uiDelegate(), controller);
}

TEST_F(ViewControllerTest, RegistersTheTwelveNamesInOrderAndOneMainFrameScript) {
    const auto& content = *web->configuration().userContentController;
    ASSERT_EQ(content.registrations().size(), 12u);
    // Order counts here: each registration is compared with the name at the same index. The
    // handler is held weakly, so lock() must still give the living controller.
    for (size_t i = 0; i < kScriptMessageNames.size(); ++i) {
        EXPECT_EQ(content.registrations()[i].name, kScriptMessageNames[i]);
        EXPECT_EQ(content.registrations()[i].handler.lock(), controller);
    }
    ASSERT_EQ(content.userScripts().size(), 1u);
    EXPECT_EQ(content.userScripts()[0].source, "redHeader()");
    EXPECT_EQ(content.userScripts()[0].injectionTime, UserScript::InjectionTime::atDocumentEnd);
    EXPECT_TRUE(content.userScripts()[0].forMainFrameOnly);
}

TEST_F(ViewControllerTest, LoadProgressReachesTheConsoleAndRedHeaderRunsInTheMainFrame) {
    web->startProvisional();
    // Two documents finish, a subframe's and then the main frame's, yet one script run and one
    // "has loaded" line are expected, because only the main frame counts for both.
    web->finishDocument(false);
    web->finishDocument(true);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"the till page is loading", "the till page has loaded"}));
    EXPECT_EQ(web->injectedScripts(), std::vector<std::string>{"redHeader()"});
}

TEST_F(ViewControllerTest, EachMessageReachesItsOneRequest) {
    struct Case {
        const char* name;
        json body;
        const char* request;
        const char* argument;
    };
    // Most requests keep the name of their message, but the iOsmPop ones arrive under another:
    // iOsmPopCashBox becomes mpopCashopen. A barcoderead body is passed on as JSON text, so
    // {"any": 1} arrives as {"any":1}, while requests without an argument record an empty string
    // whatever the body was, such as the 1 sent with iOsmPopCashBox.
    const Case cases[] = {
        {"kelvopay", "1250-R-77", "kelvopay", "1250-R-77"},
        {"barcoderead", json{{"any", 1}}, "barcoderead", R"({"any":1})"},
        {"printHandler", "Total 12.50", "printHandler", "Total 12.50"},
        {"printSelect", "GETPRINTERS", "printSelect", "GETPRINTERS"},
        {"printImageKKMoon", "data:image/png;base64,iVBO", "printImageKKMoon",
         "data:image/png;base64,iVBO"},
        {"playSound", nullptr, "playSound", ""},
        {"iOsmPopImagePrint", "data:image/png;base64,AAAA", "mpopImagePrintWithImgData",
         "data:image/png;base64,AAAA"},
        {"iOsmPopConnect", nullptr, "mpopConnect", ""},
        {"iOsmPopCashBox", 1, "mpopCashopen", ""},
        {"iOsmPopDisplay", "Welcome", "mpopDisplayWithTexte", "Welcome"},
        {"iRateApp", "", "iRateApp", ""},
    };
    for (const auto& c : cases) {
        controller->calls.clear();
        ASSERT_TRUE(web->post(c.name, c.body)) << c.name;
        ASSERT_EQ(controller->calls.size(), 1u) << c.name;
        EXPECT_EQ(controller->calls[0].request, c.request) << c.name;
        EXPECT_EQ(controller->calls[0].argument, c.argument) << c.name;
    }
    controller->calls.clear();
    log.clear();
    // This name is registered, so the post succeeds, but no request belongs to it and the message
    // ends at its console line.
    ASSERT_TRUE(web->post("iZettlePay", 1250));
    EXPECT_TRUE(controller->calls.empty());
    EXPECT_EQ(log.lines().size(), 1u) << "iZettlePay leaves only its console line";
}

TEST_F(ViewControllerTest, UnknownNameLeavesOnlyTheConsoleLine) {
    // The message is handed straight to the router because the fake web view refuses to post a
    // name that was not registered, as the last check shows.
    controller->routeScriptMessage({"printEverything", "x"});
    EXPECT_TRUE(controller->calls.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("printEverything"), std::string::npos);
    EXPECT_FALSE(web->post("printEverything", "x")) << "the page cannot post unregistered names";
}

TEST_F(ViewControllerTest, BodiesOfTheWrongTypeAreRefusedWithAConsoleLineAndAnAlert) {
    for (const char* name : {"kelvopay", "printHandler", "printSelect", "printImageKKMoon",
                             "iOsmPopImagePrint", "iOsmPopDisplay"}) {
        // A number, an object, null and an array: none of them is a JSON string. The requests
        // listed above take text only, so each pairing must be refused before any request is
        // recorded.
        for (const json& body : {json(5), json{{"text", "x"}}, json(), json::array({"a"})}) {
            log.clear();
            web->post(name, body);
            EXPECT_TRUE(controller->calls.empty()) << name << " " << body.dump();
            auto lines = log.lines();
            // The three lines are the message's own line, the reason with "not text", and the
            // alert. rfind with position 0 matches only at the start of the line, so the alert
            // text has to open it.
            ASSERT_EQ(lines.size(), 3u) << name;
            EXPECT_NE(lines[1].find("not text"), std::string::npos) << lines[1];
            EXPECT_EQ(lines[2].rfind("the merchant is shown \"Request refused\": ", 0), 0u)
                << lines[2];
        }
    }
}

TEST_F(ViewControllerTest, BodiesAboveTheLimitReachNoRequestAndAreRefused) {
    // The limit itself is still accepted. With kLargestBody at 8388608, adding one "A" gives
    // 8388609 bytes and a refusal, while the same text without it reaches its request.
    const std::string largest(ViewController::kLargestBody, 'A');
    for (const char* name : {"iOsmPopImagePrint", "printImageKKMoon", "printHandler",
                             "iOsmPopDisplay", "kelvopay", "printSelect", "barcoderead"}) {
        controller->calls.clear();
        log.clear();
        web->post(name, largest + "A");
        EXPECT_TRUE(controller->calls.empty()) << name;
        EXPECT_TRUE(log.contains(std::string("the page's \"") + name +
                                 "\" request is refused: its body of 8388609 bytes is above the "
                                 "limit of 8388608 bytes"))
            << name;
        // The body is over eight million characters long, so a line that quoted it in full would
        // break this bound at once.
        for (const auto& line : log.lines()) {
            EXPECT_LT(line.size(), 400u) << "no line quotes the whole body";
        }
        web->post(name, largest);
        EXPECT_EQ(controller->calls.size(), 1u) << name << " takes a body at the limit";
    }
    controller->calls.clear();
    // The text inside is exactly at the limit, but the object's braces, key and quotes push the
    // whole body above it.
    web->post("barcoderead", json{{"data", largest}});
    EXPECT_TRUE(controller->calls.empty()) << "any body is measured, not only text";
}

TEST_F(ViewControllerTest, GenericPrinterRequestsCarryADeadlineOneSecondAfterArrival) {
    TimePoint first = loop.now();
    web->post("printHandler", "a");
    // Moves the loop's clock on between the posts. The first deadline is 0 + 1000 ms; the second
    // message arrives at 300 ms, so its deadline is 1300 ms after the first arrival.
    loop.advance(milliseconds(300));
    web->post("printImageKKMoon", "b");
    ASSERT_EQ(controller->calls.size(), 2u);
    EXPECT_EQ(controller->calls[0].deadline, first + seconds(1.0));
    EXPECT_EQ(controller->calls[1].deadline, first + milliseconds(1300));
}

TEST_F(ViewControllerTest, NavigationPolicy) {
    // With no application for sms, the sms link in the table cannot be handed over, so it is
    // allowed and left to the web view, unlike tel and mailto.
    opener->schemes.erase("sms");
    struct Case {
        const char* url;
        NavigationActionPolicy policy;
        bool opened;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8123?mobile=iOsV4", NavigationActionPolicy::allow, false},
        {"http://127.0.0.1:8123/sale/42", NavigationActionPolicy::allow, false},
        {"https://social.test/share?u=1", NavigationActionPolicy::allow, false},
        {"https://other.example.org/help", NavigationActionPolicy::cancel, true},
        {"http://127.0.0.1:9999/", NavigationActionPolicy::cancel, true},
        {"https://sub.social.test/", NavigationActionPolicy::cancel, true},
        {"tel:+4930123456", NavigationActionPolicy::cancel, true},
        {"mailto:shop@example.com", NavigationActionPolicy::cancel, true},
        {"sms:+4930123456", NavigationActionPolicy::allow, false},
        {"about:blank", NavigationActionPolicy::allow, false},
        {"not a url", NavigationActionPolicy::allow, false},
    };
    for (const auto& c : cases) {
        opener->opened.clear();
        EXPECT_EQ(web->navigate(c.url), c.policy) << c.url;
        EXPECT_EQ(opener->opened.size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened && !opener->opened.empty()) {
            EXPECT_EQ(opener->opened[0], c.url);
        }
    }
}

TEST_F(ViewControllerTest, PlainHostEntryMatchesTheURLHostWhateverThePort) {
    std::ofstream(dir / "plain.strings") << R"("protocolHome" = "https";
"till.example.com" = "till.test";
)";
    Bundle::mainBundle().setOverrideStrings(dir / "plain.strings");
    // The controller was built with the earlier table, so this also shows that the address is
    // composed anew from the strings on each call.
    EXPECT_EQ(controller->pageAddress(), "https://till.test?mobile=iOsV4");
    EXPECT_EQ(web->navigate("https://till.test/x"), NavigationActionPolicy::allow);
    EXPECT_EQ(web->navigate("https://till.test:8443/x"), NavigationActionPolicy::allow);
    // The host only begins with the till's name. A comparison by prefix would let it in; a
    // comparison of the whole host must not.
    EXPECT_EQ(web->navigate("https://TILL.test.evil.example/x"), NavigationActionPolicy::cancel);
}

TEST_F(ViewControllerTest, FailedLoadOfAnotherAddressGoesToTheDesktop) {
    // The flag tells a failure before the page was committed from a later one. Both must hand the
    // address over, in the order in which they failed.
    web->fail(failure("https://other.example.org/receipt"), true);
    web->fail(failure("https://other.example.org/late"), false);
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://other.example.org/receipt",
                                                        "https://other.example.org/late"}));
    auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "the address that did not load was handed to the desktop"),
              2);
}

// With no browser the web view tries a link to another host itself; when that fails too the
// cashier is told, or the link would look dead.
TEST_F(ViewControllerTest, ALinkThatNoBrowserOpensIsSaidInAnAlert) {
    // Leaving only tel means that no application takes http or https links, which stands for a
    // desktop without a browser.
    opener->schemes = {"tel"};
    const std::string address = "https://other.example.org/help";
    EXPECT_EQ(web->navigate(address), NavigationActionPolicy::allow);
    // Of these three failures only the first may raise the alert. The second address has no host
    // and is not a web link, and the third belongs to the till itself.
    web->fail(failure(address), true);
    web->fail(failure("unclaimed-scheme:whatever"), true);
    web->fail(failure("http://127.0.0.1:8123/sale"), false);
    loop.runPending();
    auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.rfind("the merchant is shown", 0) == 0;
                            }),
              1);
    EXPECT_TRUE(log.contains("the merchant is shown \"No web browser\": There is no web browser "
                             "on this computer to open https://other.example.org/help. Set one "
                             "up, or open the address on another device."));
}

TEST_F(ViewControllerTest, FailedLoadOfTheTillPageStaysInTheApp) {
    web->fail(failure("http://127.0.0.1:8123?mobile=iOsV4"), true);
    web->fail(failure("http://127.0.0.1:8123/sale"), false);
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(ViewControllerTest, CancellationsAndErrorsWithoutAnAddressOpenNothing) {
    // Both of these carry an address that could be opened, so only their error codes keep them
    // from the desktop: a policy change interrupts the load when the controller itself cancels it,
    // and a cancelled load is no failure to follow up. The last two cases have no address, or one
    // that does not parse.
    Error policy(kWebKitErrorDomain, kWebKitErrorFrameLoadInterruptedByPolicyChange);
    policy.userInfo[kErrorFailingURLStringKey] = "tel:+4930123456";
    Error cancelled(kURLErrorDomain, kURLErrorCancelled);
    cancelled.userInfo[kErrorFailingURLStringKey] = "https://other.example.org/";
    web->fail(policy, true);
    web->fail(cancelled, true);
    web->fail(Error("NSURLErrorDomain", -1001, "timed out"), true);
    web->fail(failure("::not a url::"), true);
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(ViewControllerTest, CallBacksWriteEscapedLiteralsAndReportEvaluationErrors) {
    controller->reportBarcode("40'06\\38\n");
    controller->callPageFunction("addPrinter", {"3", "KK 'Moon'"});
    controller->reportPaymentResult("R-1\xE2\x80\xA8");
    EXPECT_EQ(web->evaluatedScripts(),
              (std::vector<std::string>{"iosBarcode('40\\'06\\\\38\\n');",
                                        "addPrinter('3','KK \\'Moon\\'');",
                                        "iOsKelvoPaymentResult('R-1\\u2028');"}));
    // Evaluation results come back through the loop. Running it shows that successful calls leave
    // no line, and after the forced failure it delivers the one that does.
    loop.runPending();
    EXPECT_TRUE(log.lines().empty());
    web->failNextEvaluation(Error("WebKitJavascriptError", 699, "iosBarcode is not defined"));
    controller->reportBarcode("1");
    loop.runPending();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("iosBarcode is not defined"));
}

TEST_F(ViewControllerTest, OpenCustomAppOnlyWhenSomeHandlerClaimsTheScheme) {
    // The first scheme is well formed but unclaimed, and the second is no scheme at all. Only
    // mailto: is both, and its two parts are joined without anything in between.
    controller->openCustomAppWithUrlScheme("unclaimed-scheme://", "pay/1.0?amount=1");
    controller->openCustomAppWithUrlScheme("not a scheme", "");
    EXPECT_TRUE(opener->opened.empty());
    controller->openCustomAppWithUrlScheme("mailto:", "shop@example.com");
    EXPECT_EQ(opener->opened, std::vector<std::string>{"mailto:shop@example.com"});
}

TEST(ViewControllerRequests, RateAppAsksForAReviewAndPlaySoundIsSilent) {
    HeadlessLoop loop;
    FakeWebView::install();
    int reviews = 0;
    StoreReviewController::setHandler([&] { ++reviews; });
    apptest::LogCapture log;
    // The plain controller is used here instead of the recording one, so the real requests run and
    // reach the review handler.
    auto controller = ViewController::make();
    controller->view();
    auto web = FakeWebView::latest();
    web->post("iRateApp", nullptr);
    EXPECT_EQ(reviews, 1);
    log.clear();
    web->post("playSound", nullptr);
    // The handler refers to the local counter, so it is removed before that counter goes out of
    // scope.
    StoreReviewController::setHandler({});
    EXPECT_EQ(log.lines().size(), 1u) << "only the message's own line";
    EXPECT_TRUE(web->evaluatedScripts().empty());
}
