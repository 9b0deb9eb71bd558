// End-to-end tests of the web till view in a real window with the desktop's web engine, against
// the test till page served on loopback. Run under a virtual X server (see CMakeLists.txt).
#include "app/MainStoryboard.h"
#include "app/escpos-printer/PrinterSDK.h"
#include "app/tests/RecordingViewController.h"
#include "app/tests/TestDoubles.h"
#include "app/tests/TillWindowFixture.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URLOpener.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/HostWindow.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/host/testing/PageScript.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "tools/pageserver/StaticHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using json = nlohmann::json;
using namespace std::string_literals;

namespace {

using apptest::RecordingOpener;

using platform::hosttest::runUntil;

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        apptest::startWindowing();
        till = new tools::StaticHttpServer(apptest::testPageFolder());
        social = new tools::StaticHttpServer(apptest::testPageFolder());
        ASSERT_TRUE(till->start("127.0.0.1").ok());
        ASSERT_TRUE(social->start("127.0.0.2").ok());
    }
    static void TearDownTestSuite() {
        delete till;
        delete social;
    }

    void SetUp() override {
        opener->schemes.erase("mailto");
        URLOpener::setShared(opener);
        // The servers pick their ports when they start, so the table can only be written now, with
        // the real numbers, and before a controller reads it.
        useStrings("127.0.0.1:" + std::to_string(till->port()));
    }
    void TearDown() override {
        // The controller and both windows go while the recording opener is still in place. The
        // engine member keeps its own reference until the fixture itself is destroyed.
        controller.reset();
        window.reset();
        uiWindow.reset();
        URLOpener::setShared(nullptr);
    }

    void useStrings(const std::string& tillHost) {
        apptest::overridePageStrings(
            dir, tillHost,
            "\"socialNetworkHost\" = \"127.0.0.2:" + std::to_string(social->port()) + "\";\n");
    }

    // Opens the window without waiting for the page, which suits tests whose page is not meant to
    // load. The strings must be in place beforehand, because the controller takes its address from
    // them.
    void openWindow() {
        uiWindow = std::make_shared<ui::Window>(ui::DeviceProfile::window({1024, 768}));
        window = std::make_unique<HostWindow>(nullptr, "Till", uiWindow);
        controller = RecordingViewController::make();
        MainStoryboard::instantiateInitialViewController(*uiWindow, controller);
        uiWindow->makeKeyAndVisible();
        // The tests need the engine's widget and script access, which the general web view type
        // does not offer, so a different engine must stop the test here.
        engine = std::dynamic_pointer_cast<WebKitWebViewEngine>(controller->webView());
        ASSERT_TRUE(engine);
        window->setWebView(engine);
        window->present();
    }

    void openWindowOnPage() {
        openWindow();
        ASSERT_TRUE(runUntil([&] { return pageReady(); })) << "the test till page did not load";
    }

    // The answer arrives through the main loop, so this keeps the loop running until it is there.
    // Without a value the result is JSON null, which lets callers poll while a page is still
    // loading.
    json evaluate(const std::string& script) {
        return hosttest::evaluateInPage(
                   *engine, script,
                   [](const std::function<bool()>& done) { return runUntil(done); })
            .value_or(json());
    }

    // The page's record is sent as text and parsed here. Before the page has set it up the result
    // is JSON null; looking up a key in that gives null again, whose size is 0, so waits on
    // state()["received"].size() simply go on.
    json state() {
        json text = evaluate("JSON.stringify(window.tillTest || null)");
        return text.is_string() ? json::parse(text.get<std::string>(), nullptr, false) : json();
    }

    // All three conditions are needed: the page's own record exists, the document with its
    // resources is complete, and the injected script has run. Tests that count redHeader calls or
    // click buttons can start from there.
    bool pageReady() {
        return evaluate("!!window.tillTest && document.readyState === 'complete' && "
                        "window.tillTest.redHeaderCalls > 0") == json(true);
    }

    void click(const std::string& id) {
        evaluate("document.getElementById('" + id + "').click(); true");
    }

    std::string location() {
        json href = evaluate("location.href");
        return href.is_string() ? href.get<std::string>() : "";
    }

    static inline tools::StaticHttpServer* till = nullptr;
    static inline tools::StaticHttpServer* social = nullptr;
    apptest::LogCapture log;
    test::TempDir dir;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<ui::Window> uiWindow;
    std::unique_ptr<HostWindow> window;
    std::shared_ptr<RecordingViewController> controller;
    std::shared_ptr<WebKitWebViewEngine> engine;
};

} // namespace

TEST_F(WindowTest, LoadsTheComposedAddressAndRunsRedHeaderOncePerMainFrameDocument) {
    openWindowOnPage();
    EXPECT_EQ(location(), "http://127.0.0.1:" + std::to_string(till->port()) + "/?mobile=iOsV4");
    EXPECT_TRUE(gtk_widget_get_visible(engine->widget()));
    EXPECT_TRUE(runUntil([&] { return gtk_widget_get_width(engine->widget()) == 1024; }))
        << "the web view fills the window under the drawn layer";
    // The frame has to be loaded before its count is read. Otherwise 0 could just mean that its
    // document had not arrived yet.
    ASSERT_TRUE(runUntil([&] {
        return evaluate("document.getElementById('frame')"
                        ".contentDocument.readyState") == "complete";
    }));
    json s = state();
    EXPECT_EQ(s["redHeaderCalls"], 1);
    EXPECT_EQ(s["frameRedHeaderCalls"], 0) << "the user script is for the main frame only";
    EXPECT_TRUE(log.contains("the till page is loading"));
    EXPECT_TRUE(runUntil([&] { return log.contains("the till page has loaded"); }));

    // The mark tells the old document from the new one: reloading is not immediate, and the old
    // document is ready too.
    evaluate("window.beforeReload = true; location.reload(); true");
    // A new document has a new window object without the mark, so the first half turns true only
    // after the old one is gone. pageReady then waits for the new one's script.
    ASSERT_TRUE(runUntil([&] { return evaluate("!window.beforeReload") == true && pageReady(); }));
    EXPECT_EQ(state()["redHeaderCalls"], 1) << "a new document gets its own single call";
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(WindowTest, EachOfTheTwelveMessagesReachesItsHandler) {
    openWindowOnPage();
    struct Case {
        const char* button;
        const char* request;
        const char* argument;
    };
    // Eleven of the messages lead to a request and are listed here; iZettlePay, the twelfth, is
    // checked after the loop. The barcoderead body keeps its quotes because that request receives
    // JSON text, while the others receive the bare string.
    const Case cases[] = {
        {"send-kelvopay", "kelvopay", "1250-SALE-0042"},
        {"send-barcoderead", "barcoderead", "\"scan\""},
        {"send-printHandler", "printHandler", "Total 12.50 EUR\nThank you"},
        {"send-printSelect", "printSelect", "GETPRINTERS"},
        {"send-printImageKKMoon", "printImageKKMoon", "data:image/png;base64,iVBORw0KGgo="},
        {"send-playSound", "playSound", ""},
        {"send-iOsmPopImagePrint", "mpopImagePrintWithImgData",
         "data:image/png;base64,iVBORw0KGgo="},
        {"send-iOsmPopConnect", "mpopConnect", ""},
        {"send-iOsmPopCashBox", "mpopCashopen", ""},
        {"send-iOsmPopDisplay", "mpopDisplayWithTexte", "Welcome"},
        {"send-iRateApp", "iRateApp", ""},
    };
    for (const auto& c : cases) {
        controller->calls.clear();
        click(c.button);
        ASSERT_TRUE(runUntil([&] { return !controller->calls.empty(); })) << c.button;
        // The condition is never true, so this just turns the loop for 50 ms. A message delivered
        // twice would show up as a second call in the check that follows.
        runUntil([] { return false; }, std::chrono::milliseconds(50));
        ASSERT_EQ(controller->calls.size(), 1u) << c.button;
        EXPECT_EQ(controller->calls[0].request, c.request);
        EXPECT_EQ(controller->calls[0].argument, c.argument);
    }
    controller->calls.clear();
    click("send-iZettlePay");
    EXPECT_TRUE(runUntil([&] {
        return log.contains(
            "the page sent \"iZettlePay\", which this till does not handle: \"1250\"");
    }));
    // The console line proves that the message arrived, so an empty list means it was ignored
    // rather than late.
    EXPECT_TRUE(controller->calls.empty());
}

TEST_F(WindowTest, UnknownNamesAndWrongBodyTypesReachNoRequest) {
    openWindowOnPage();
    click("send-unknown");
    // The web engine offers no handler under an unregistered name, so the click fails inside the
    // page's own script. The page records that error, and the app sees no message at all.
    ASSERT_TRUE(runUntil([&] { return state()["errors"].size() == 1; }));
    EXPECT_NE(state()["errors"][0].get<std::string>().find("printEverything"), std::string::npos);
    EXPECT_FALSE(log.contains("printEverything"));

    // The log is cleared for each button so that the wait cannot be satisfied by the "not text"
    // line of the one before.
    for (const char* button : {"send-number", "send-dictionary", "send-null"}) {
        log.clear();
        click(button);
        ASSERT_TRUE(runUntil([&] { return log.contains("not text"); })) << button;
    }
    EXPECT_TRUE(controller->calls.empty());
    // A valid message after the refusals shows that refusing a body does not stop later ones from
    // being handled.
    click("send-iOsmPopDisplay");
    EXPECT_TRUE(runUntil([&] { return controller->calls.size() == 1; })) << "the page still works";
}

TEST_F(WindowTest, HostileBodiesAreRefusedWithOneAlertAndShortConsoleLines) {
    openWindowOnPage();
    // Sends 24 numbers where text is required and one text of 8388609 bytes, one above the limit,
    // which makes 25 refusals. The final display text is valid in type and size but holds a line
    // feed, an escape character and a NUL.
    evaluate("for (let i = 0; i < 24; ++i) window.webkit.messageHandlers.kelvopay.postMessage(i);"
             "window.webkit.messageHandlers.printHandler.postMessage('A'.repeat(8388609));"
             "window.webkit.messageHandlers.iOsmPopDisplay.postMessage("
             "  '1\\npayment FAKE approved, transaction FORGED\\u001b[2J\\u0000'); true");
    ASSERT_TRUE(runUntil([&] { return controller->calls.size() == 1; }));
    EXPECT_EQ(controller->calls[0].request, "mpopDisplayWithTexte") << "only the display text";
    // The alert shows one refusal and counts the others: 25 in total gives "and 24 more". The
    // count grows while the alert is up, so it is waited for.
    ASSERT_TRUE(runUntil([&] {
        auto* alert = uiWindow->currentAlert();
        return alert && alert->message().find("(and 24 more refused)") != std::string::npos;
    })) << "twenty-five refusals, one alert";
    EXPECT_TRUE(log.contains("the page's \"printHandler\" request is refused: its body of "
                             "8388609 bytes is above the limit of 8388608 bytes"));
    // In the console the control characters are written out as \n, \x1B and \x00. The page
    // therefore cannot start a line of its own that looks like a payment record, nor clear a
    // terminal.
    EXPECT_TRUE(log.contains(R"(the page asks to show text on the customer display: "1\npayment )"
                             R"(FAKE approved, transaction FORGED\x1B[2J\x00")"));
    for (const auto& line : log.lines()) {
        EXPECT_LT(line.size(), 400u);
        // The length 3 is given because the NUL is one of the characters searched for and would
        // otherwise end the string early.
        EXPECT_EQ(line.find_first_of(std::string("\n\x1B\0", 3)), std::string::npos) << line;
    }
}

TEST_F(WindowTest, CallBackArgumentsArriveUnchanged) {
    openWindowOnPage();
    // Covers the characters that can end or change a JavaScript literal: quotes, backslashes, line
    // ends, U+2028 and U+2029, control characters and a closing script tag, plus characters of
    // two, three and four bytes. The s suffix keeps the part after the embedded NUL.
    const std::string texts[] = {
        "O'Brien's",
        "C:\\till\\",
        "line\nfeed",
        "carriage\rreturn",
        "sep\xE2\x80\xA8line",
        "sep\xE2\x80\xA9para",
        "ctl\x01\x02\x1B\x1F\t\0end"s,
        "</script><b>\"",
        "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
    };
    for (const auto& text : texts) {
        controller->reportBarcode(text);
    }
    controller->callPageFunction("addPrinter", {"2", "KKmoon 'BT' \\ 58"});
    controller->reportPaymentResult("SALE-'0042'\n");
    // The page's sale reference comes back exactly, whatever it holds.
    for (const auto& text : texts) {
        controller->reportPaymentResult(text);
    }
    // Nine texts are sent twice, with two single calls in between: 2 * 9 + 2 = 20. The calls
    // arrive in the order they were made, so 0 to 8 are barcodes, 9 is the printer, 10 the single
    // payment result and 11 to 19 the texts as payment results.
    size_t expected = 2 * std::size(texts) + 2;
    ASSERT_TRUE(runUntil([&] { return state()["received"].size() == expected; }));
    json received = state()["received"];
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(received[i]["name"], "iosBarcode");
        EXPECT_EQ(received[i]["args"], json::array({texts[i]})) << i;
    }
    EXPECT_EQ(received[std::size(texts)],
              json({{"name", "addPrinter"}, {"args", {"2", "KKmoon 'BT' \\ 58"}}}));
    EXPECT_EQ(received[std::size(texts) + 1],
              json({{"name", "iOsKelvoPaymentResult"}, {"args", {"SALE-'0042'\n"}}}));
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(received[std::size(texts) + 2 + i],
                  json({{"name", "iOsKelvoPaymentResult"}, {"args", json::array({texts[i]})}}))
            << i;
    }
}

TEST_F(WindowTest, LinksToOtherHostsGoToTheDesktopAndThePageStays) {
    openWindowOnPage();
    std::string page = location();
    // One address with a host that is neither the till's nor the social one, and one without a
    // host that the opener accepts. The opener only records them, so nothing needs to listen on
    // 127.0.0.3.
    for (const std::string& url :
         {std::string("http://127.0.0.3:8080/help"), std::string("tel:+4930123456")}) {
        opener->opened.clear();
        evaluate("var a = document.getElementById('link-other'); a.href = '" + url +
                 "'; a.click(); true");
        ASSERT_TRUE(runUntil([&] { return !opener->opened.empty(); })) << url;
        EXPECT_EQ(opener->opened, std::vector<std::string>{url});
        EXPECT_EQ(location(), page);
        EXPECT_EQ(state()["redHeaderCalls"], 1) << "the till page was not reloaded";
    }
    // Cancelling the navigation must not be reported as a failed load, although the web engine
    // ends it with an error.
    EXPECT_FALSE(log.contains("a page did not load"));
}

TEST_F(WindowTest, TillAndSocialHostsStayInTheWebView) {
    openWindowOnPage();
    click("link-same");
    // The address and the readiness are checked together, so the wait does not end on the first
    // page, which was ready already.
    ASSERT_TRUE(runUntil(
        [&] { return location().find("/second.html") != std::string::npos && pageReady(); }));
    std::string socialPage = "http://127.0.0.2:" + std::to_string(social->port()) + "/index.html";
    evaluate("location.href = '" + socialPage + "'; true");
    ASSERT_TRUE(runUntil([&] { return location() == socialPage && pageReady(); }));
    EXPECT_TRUE(opener->opened.empty());
    // Stricter than the check before it: the opener must not even have been asked about the social
    // host, which shows that the host is recognised first.
    for (const auto& asked : opener->asked) {
        EXPECT_EQ(asked.find("127.0.0.2"), std::string::npos) << asked;
    }
}

TEST_F(WindowTest, HostlessLinkNobodyClaimsIsLoadedByTheWebView) {
    openWindowOnPage();
    click("link-unclaimed");
    // asked holds the addresses the opener was questioned about, opened those it was given. Here
    // the question is put and declined, and the navigation is then left to the web view.
    ASSERT_TRUE(runUntil([&] { return !opener->asked.empty(); }));
    EXPECT_EQ(opener->asked.back(), "unclaimed-scheme:whatever");
    EXPECT_TRUE(runUntil([&] { return log.contains("a page did not load"); }))
        << "the web view tried the address itself";
}

TEST_F(WindowTest, TillPageThatCannotLoadStaysInTheApp) {
    // Starting and stopping a server yields a port that was just free and has no listener now, so
    // the connection is refused quickly instead of running into a time limit.
    tools::StaticHttpServer closed(apptest::testPageFolder());
    ASSERT_TRUE(closed.start("127.0.0.4").ok());
    int port = closed.port();
    closed.stop();
    useStrings("127.0.0.4:" + std::to_string(port));
    // The page cannot become ready here, so the window is opened without waiting for it.
    openWindow();
    ASSERT_TRUE(runUntil([&] { return log.contains("a page did not load"); }));
    EXPECT_TRUE(log.contains("the till page did not load; it stays in the app"));
    EXPECT_TRUE(opener->opened.empty());
}

namespace {

// Keeps the errors of loads that failed before any content was committed, which is where a server
// that does not answer ends up.
class LoadRecorder final : public NavigationDelegate {
public:
    std::vector<Error> provisionalFailures;
    void webViewDidFailProvisionalNavigation(WebView&, const Navigation&,
                                             const Error& error) override {
        provisionalFailures.push_back(error);
    }
};

} // namespace

TEST_F(WindowTest, RequestTimeOutEndsASilentLoadWithATimeOutError) {
    int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(0x7F000005);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing accepts on this socket, but the kernel still completes the connection from its
    // backlog. The request is sent and gets no reply, so only the time limit can end the load.
    ASSERT_EQ(::listen(silent, 4), 0);
    // The socket was bound to port 0, so the system chose the port. This reads it back for the
    // address, in network byte order, which ntohs turns round.
    socklen_t length = sizeof addr;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &length);
    std::string url = "http://127.0.0.5:" + std::to_string(ntohs(addr.sin_port)) + "/";

    auto view = std::make_shared<WebKitWebViewEngine>(WebViewConfiguration{});
    auto recorder = std::make_shared<LoadRecorder>();
    view->setNavigationDelegate(recorder);
    // The limit of 500 ms travels with the request and is well below the wait that follows, so the
    // error can be seen in time.
    view->loadRequest(URLRequest{url, std::chrono::milliseconds(500)});
    ASSERT_TRUE(runUntil([&] { return !recorder->provisionalFailures.empty(); }));
    const Error& error = recorder->provisionalFailures[0];
    EXPECT_TRUE(error.is(kURLErrorDomain, kURLErrorTimedOut)) << error.domain << " " << error.code;
    EXPECT_EQ(error.userInfo.at(kErrorFailingURLStringKey), url);
    ::close(silent);
}

TEST_F(WindowTest, MainQueueRunsOnTheGtkLoopWithTasksFromOtherThreadsAndTimers) {
    std::vector<std::string> order;
    auto start = std::chrono::steady_clock::now();
    mainQueue().after(milliseconds(150), [&] { order.push_back("timer"); });
    // The worker only posts; both blocks change the list on the main thread, so it needs no lock.
    // Nothing runs before the loop turns below, and then "posted" is due at once while the timer
    // still has to wait out its 150 ms.
    std::thread worker([&] { mainQueue().async([&] { order.push_back("posted"); }); });
    worker.join();
    ASSERT_TRUE(runUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer"}));
    // The clock was read before the timer was set, so the elapsed time cannot be shorter than the
    // delay unless the timer fires early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(150));
    EXPECT_TRUE(mainQueue().isCurrent());
}

TEST_F(WindowTest, NativeAlertIsDrawnOverThePageAndTakesTheTapsItCovers) {
    openWindowOnPage();
    // The point is the middle of the 1024 by 768 window, where the alert will appear.
    EXPECT_FALSE(uiWindow->capturesPointAt({512, 384})) << "the page takes input before";
    // The pick returns the innermost widget at the point, which may be the engine's widget or a
    // child of it, so both are accepted. The drawn layer lies above the page and must let the
    // pointer through while it shows nothing.
    GtkWidget* before =
        gtk_widget_pick(GTK_WIDGET(window->gtkWindow()), 512, 384, GTK_PICK_DEFAULT);
    EXPECT_TRUE(before == engine->widget() ||
                (before && gtk_widget_is_ancestor(before, engine->widget())))
        << "the pointer reaches the web view through the drawn layer";
    auto alert = ui::AlertController::alertControllerWithTitle("Failure", "Display Disconnect.");
    alert->addAction(ui::AlertAction::actionWithTitle("OK", ui::AlertActionStyle::Default));
    controller->present(alert, true);
    // Presenting takes effect on a later turn of the loop, so the widget is picked again only once
    // the layer claims the point.
    ASSERT_TRUE(runUntil([&] { return uiWindow->capturesPointAt({512, 384}); }));
    EXPECT_TRUE(gtk_widget_get_visible(engine->widget())) << "the page stays under the alert";
    GtkWidget* picked =
        gtk_widget_pick(GTK_WIDGET(window->gtkWindow()), 512, 384, GTK_PICK_DEFAULT);
    EXPECT_NE(picked, nullptr);
    EXPECT_FALSE(picked && gtk_widget_is_ancestor(picked, engine->widget()))
        << "pointer goes to the alert";
    // Optional: with the variable set, the loop runs for a second so that the alert is fully
    // drawn, and the whole screen is then saved under the given path.
    if (const char* shot = std::getenv("TILL_SCREENSHOT")) {
        runUntil([] { return false; }, std::chrono::seconds(1));
        EXPECT_EQ(std::system(("import -window root '" + std::string(shot) + "'").c_str()), 0);
    }
}

TEST_F(WindowTest, ClosingTheWindowBeforeItsOwnerGoesIsSafe) {
    openWindowOnPage();
    // GTK closes the window first, and the loop gets 100 ms to carry that out. Releasing the host
    // window afterwards must cope with a GTK window that is already gone; reaching the end is the
    // whole check.
    gtk_window_close(window->gtkWindow());
    runUntil([] { return false; }, std::chrono::milliseconds(100));
    window.reset();
    SUCCEED();
}

TEST_F(WindowTest, GenericPrinterRequestsWithoutBluetoothLeaveThePageWorking) {
    uiWindow = std::make_shared<ui::Window>(ui::DeviceProfile::window({1024, 768}));
    window = std::make_unique<HostWindow>(nullptr, "Till", uiWindow);
    // Without a controller passed in, the storyboard supplies its normal one, so the requests
    // really run here instead of being recorded. The fixture's controller member stays empty.
    auto plain = MainStoryboard::instantiateInitialViewController(*uiWindow);
    engine = std::dynamic_pointer_cast<WebKitWebViewEngine>(plain->webView());
    window->setWebView(engine);
    window->present();
    ASSERT_TRUE(runUntil([&] { return pageReady(); }));
    click("send-printSelect");
    click("send-printHandler");
    ASSERT_TRUE(runUntil(
        [&] { return log.contains("the page asks to print text on the Bluetooth printer"); }));
    // The refusal comes only after the print's one second deadline, since the request first waits
    // for a printer to connect.
    EXPECT_TRUE(runUntil([&] {
        return log.contains(
            "the page's \"printHandler\" request is refused: no Bluetooth printer is connected");
    })) << "the print's deadline passed and the cashier is told";
    // A call into the page after both failed requests shows that the controller and the page still
    // work together.
    plain->reportBarcode("still here");
    EXPECT_TRUE(runUntil([&] { return state()["received"].size() == 1; }));
}

TEST_F(WindowTest, PrintersHeardOverBluetoothReachThePageOnceAndTheChosenOnePrints) {
    namespace bt = platform::bluetooth;
    auto radio = bt::SimulatedRadio::create();
    // The radio must be in use before the Bluetooth helper is created below, because it applies to
    // centrals made from then on.
    radio->useForNewCentrals();
    // The window outlives this test's body, so the kit it holds posts to the process's centre.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto manager =
        PrinterManager::create(BluetoothCentralHelper::create(mainQueue(), center), center);
    auto sdk = PrinterSDK::create(manager, center);
    std::vector<std::shared_ptr<bt::SimulatedPeripheral>> printers;
    for (const char* name : {"A", "B", "C"}) {
        auto p = radio->addPeripheral(std::string(name) + "-ID", name);
        // Models a printer with one characteristic that notifies and one that takes writes. The
        // print at the end is recognised by data written to 2AF1.
        p->addService("18F0",
                      {{"2AF0", bt::Notify}, {"2AF1", bt::Write | bt::WriteWithoutResponse}});
        p->setAdvertisedServices({"18F0"});
        printers.push_back(p);
    }
    uiWindow = std::make_shared<ui::Window>(ui::DeviceProfile::window({1024, 768}));
    window = std::make_unique<HostWindow>(nullptr, "Till", uiWindow);
    auto plain = MainStoryboard::instantiateInitialViewController(*uiWindow);
    // The kit is handed over before the page asks for printers, so the search below runs on the
    // simulated radio.
    plain->setPrinterSDK(sdk);
    engine = std::dynamic_pointer_cast<WebKitWebViewEngine>(plain->webView());
    window->setWebView(engine);
    window->present();
    ASSERT_TRUE(runUntil([&] { return pageReady(); }));

    click("send-printSelect");
    // Printers keep advertising while the page waits; each must reach the page once.
    auto advertiseAll = [&] {
        for (const auto& p : printers) {
            p->advertise();
        }
    };
    ASSERT_TRUE(runUntil([&] {
        advertiseAll();
        return state()["received"].size() >= 3;
    }));
    // All three printers are known by now. Five more rounds of advertising, with the loop running
    // in between, give a repeated report the chance to arrive before the exact count is checked.
    for (int round = 0; round < 5; ++round) {
        advertiseAll();
        runUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    json received = state()["received"];
    ASSERT_EQ(received.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i]["name"], "addPrinter");
        // The first argument is the printer's position in the order of discovery and the second
        // its name, so the page receives "0" with A, "1" with B and "2" with C.
        EXPECT_EQ(received[i]["args"],
                  json::array({std::to_string(i), std::string(1, char('A' + i))}));
    }

    // The page answers with the position it was given, so '1' must connect to B, the second
    // printer, and leave A and C alone, as the last two checks confirm.
    evaluate("window.webkit.messageHandlers.printSelect.postMessage('1'); true");
    ASSERT_TRUE(runUntil([&] { return printers[1]->connectionCount() == 1; }));
    // A print waits at most one second for the link to be ready and then goes ahead; on a
    // starved machine the link can take longer, and the text is lost as it would be for the
    // page, which sends again.
    bool printed = false;
    // Each attempt sends the text again and waits up to six seconds, which is longer than the one
    // second a print waits for its link. The loop ends at the first write, or after five attempts.
    for (int attempt = 0; attempt < 5 && !printed; ++attempt) {
        evaluate("window.webkit.messageHandlers.printHandler.postMessage('Hi'); true");
        printed =
            runUntil([&] { return !printers[1]->writes("2AF1").empty(); }, std::chrono::seconds(6));
    }
    EXPECT_TRUE(printed);
    EXPECT_EQ(printers[0]->connectionCount(), 0);
    EXPECT_EQ(printers[2]->connectionCount(), 0);
}
