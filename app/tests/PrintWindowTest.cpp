// The main print road in a real window with the desktop's web engine: the test till page posts
// a receipt image, the app sends it over loopback TCP, the simulated printer prints it. Run under
// a virtual X server (see CMakeLists.txt).
#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "app/tests/ByteSearch.h"
#include "app/tests/PrintTestImages.h"
#include "app/tests/TillWindowFixture.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/tests/ScopedEnvironment.h"
#include "platform/host/HostWindow.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/host/testing/PageScript.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "printer-port/tests/SimulatedPrinter.h"
#include "tools/printer-sim/PrinterSim.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using json = nlohmann::json;

namespace {

// Keeps the GTK loop turning while it waits, because the page, the window and the app's replies
// all progress on that loop. The result says whether the condition came true within 30 seconds.
bool turnLoopUntil(const std::function<bool()>& done) {
    return platform::hosttest::runUntil(done, std::chrono::seconds(30));
}

using printtest::contains;

// Runs the app with a real window and engine against a simulated printer. A test stores the
// printer first, then opens the window, posts from the page and waits on the paper or the screen.
// Only the tests that print start a printer, so the pointer may be null at the end.
class PrintWindow : public apptest::TillWindowFixture {
protected:
    static void SetUpTestSuite() { servePage("127.0.6.40"); }

    void SetUp() override {
        usePageServer();
        launch(appWithOwnSettings());
    }
    void TearDown() override {
        // The queue is drained while the window and printer still exist, since a running job may
        // use both. The shared delegate goes last.
        waitForPrintQueue();
        window.reset();
        uiWindow.reset();
        if (printer) {
            printer->stop();
        }
        AppDelegate::setShared(nullptr);
    }

    void startPrinter(printersim::Emulation emulation, const std::string& portSettings,
                      long emulationNumber) {
        printersim::PrinterSimConfig config;
        config.emulation = emulation;
        printer = startSimulatedPrinter(config);
        // A fatal assertion leaves only this helper, so after a failed start the settings below
        // stay unset while the calling test goes on.
        ASSERT_TRUE(printer);
        AppDelegate::setPortName(printer->portName());
        AppDelegate::setPortSettings(portSettings);
        AppDelegate::setModelName("Simulated printer");
        AppDelegate::setEmulation(emulationNumber);
    }

    void openWindowOnPage() {
        // The storyboard needs the window to build its root controller, and the engine comes from
        // that controller. Only then can the host window be given the web view and be presented.
        uiWindow = std::make_shared<ui::Window>(ui::DeviceProfile::window({1024, 768}));
        window = std::make_unique<HostWindow>(nullptr, "Till", uiWindow);
        auto root = MainStoryboard::instantiateInitialViewController(*uiWindow);
        uiWindow->makeKeyAndVisible();
        engine = std::dynamic_pointer_cast<WebKitWebViewEngine>(root->webView());
        ASSERT_TRUE(engine);
        window->setWebView(engine);
        window->present();
        // A complete document alone is not enough: the page's own test object must exist too,
        // because later scripts use it.
        ASSERT_TRUE(turnLoopUntil([&] {
            return evaluate("!!window.tillTest && document.readyState === 'complete'") ==
                   json(true);
        })) << "the test till page did not load";
    }

    json evaluate(const std::string& script) {
        // A script that gives no result yields a null JSON value, which equals neither true nor a
        // string, so a waiting caller simply tries again.
        return hosttest::evaluateInPage(
                   *engine, script,
                   [](const std::function<bool()>& done) { return turnLoopUntil(done); })
            .value_or(json());
    }

    void postImage(const Bytes& png) {
        // The closing "true" gives the script a plain value of its own, whatever postMessage
        // returns.
        evaluate("window.webkit.messageHandlers.iOsmPopImagePrint.postMessage("
                 "'data:image/png;base64," +
                 base64Encode(png) + "'); true");
    }

    std::shared_ptr<ui::Window> uiWindow;
    std::unique_ptr<HostWindow> window;
    std::shared_ptr<WebKitWebViewEngine> engine;
    std::unique_ptr<printersim::PrinterSim> printer;
};

TEST_F(PrintWindow, APagePrintReachesTheOnyxPrinterInsideTheCheckedBlock) {
    startPrinter(printersim::Emulation::Onyx, "", 1);
    openWindowOnPage();
    postImage(printtest::blackPng(192, 100));
    // The picture is printed at twice its size: 192 by 100 dots become 384 by 200. Waiting for 200
    // rows therefore means that the whole image is on paper.
    ASSERT_TRUE(turnLoopUntil([&] { return printer->receipt().height() >= 200; }));
    // The block is counted separately from the paper, so it gets its own wait before the received
    // bytes are read.
    EXPECT_TRUE(printer->waitUntil([](const auto& c) { return c.checkedBlocks == 1; },
                                   std::chrono::seconds(20)));
    Bytes received = printer->received();
    EXPECT_TRUE(contains(received, printtest::onyxBlackJob(384, 200)));
    EXPECT_TRUE(contains(received, bytesFromHex("1B 1E 45 00"))) << "begin handshake";
    // Writing the paper to a PNG and reading it back checks the picture file's size as well as the
    // byte stream.
    ASSERT_TRUE(printer->writePng((dir / "receipt.png").string()));
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir / "receipt.png").c_str());
    EXPECT_EQ(cairo_image_surface_get_width(png), 384);
    EXPECT_EQ(cairo_image_surface_get_height(png), 200);
    cairo_surface_destroy(png);
}

TEST_F(PrintWindow, APagePrintInEscPosEndsInThatLanguagesBytes) {
    startPrinter(printersim::Emulation::EscPos, "escpos", 4);
    openWindowOnPage();
    postImage(printtest::blackPng(192, 100));
    // The same doubling applies in this language, so 100 rows sent give 200 rows printed.
    ASSERT_TRUE(turnLoopUntil([&] { return printer->receipt().height() >= 200; }));
    Bytes received = printer->received();
    EXPECT_TRUE(contains(received, bytesFromHex("1B 40 1D 50 B4 B4 1C 43 31 1D 76 30 00 30 00")));
    EXPECT_EQ(printer->receipt().width(), 384);
}

TEST_F(PrintWindow, ThePagesPrintButtonPrintsAReceipt) {
    startPrinter(printersim::Emulation::Onyx, "", 1);
    openWindowOnPage();
    evaluate("document.getElementById('print-receipt').click(); true");
    // Both conditions are awaited, as a finished block and the height of the paper are read from
    // different places. The receipt's exact height depends on the page, so only a lower bound is
    // set.
    ASSERT_TRUE(turnLoopUntil([&] { return printer->counters().checkedBlocks >= 1; }));
    ASSERT_TRUE(turnLoopUntil([&] { return printer->receipt().height() > 100; }));
    // Blank dots at the right end of the rows are not sent, so the paper may be narrower.
    EXPECT_LE(printer->receipt().width(), 384);
}

TEST_F(PrintWindow, AFailedPrintShowsThePortLayersReasonOverThePage) {
    startPrinter(printersim::Emulation::Onyx, "WL", 1);
    printersim::PrinterConditions offline;
    offline.offline = true;
    // The printer is put offline before the page posts, so the very first job already meets the
    // condition.
    printer->setConditions(offline);
    openWindowOnPage();
    postImage(printtest::blackPng(192, 100));
    // The failure is found by the print job and shown later by the window, so the alert has to be
    // awaited.
    ASSERT_TRUE(turnLoopUntil([&] { return uiWindow->currentAlert() != nullptr; }));
    const ui::AlertPanel& alert = uiWindow->currentAlert()->panel();
    EXPECT_EQ(alert.title(), "Printer Error");
    EXPECT_EQ(alert.message(), "Printer is offline in beginCheckedBlock.");
    EXPECT_EQ(printer->receipt().height(), 0) << "nothing printed";
}

TEST_F(PrintWindow, AScanFromThePageComesBackThroughIosBarcode) {
    // The picture in the environment stands in for the camera, through the GStreamer pipeline.
    std::string picture = std::string(TILL_SOURCE_DIR) + "/resources/demo/ean13-4006381333931.png";
    // Set before the scan is asked for and kept until the end of the test, so the camera picture
    // is in place whenever the app opens the camera.
    platform::test::ScopedEnvironment camera{{"TILL_CAMERA_IMAGE", picture}};
    openWindowOnPage();
    evaluate("document.getElementById('send-barcoderead').click(); true");
    auto received = [&] {
        // The page's list crosses over as JSON text and is parsed here. If no string comes back
        // the result is null, whose size is 0, so the wait below continues.
        json text = evaluate("JSON.stringify(window.tillTest.received)");
        return text.is_string() ? json::parse(text.get<std::string>(), nullptr, false) : json();
    };
    ASSERT_TRUE(turnLoopUntil([&] { return received().size() == 1; }));
    EXPECT_EQ(received()[0], json({{"name", "iosBarcode"}, {"args", {"4006381333931"}}}));
}

} // namespace
