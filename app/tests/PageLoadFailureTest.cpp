// A till page that cannot be loaded, in a headless window with the fake web engine: the test
// plays the engine's part (a refused connection while the page server is down, a finished page
// once it is back) and the user's (taps through the window's hit testing).
#include "app/MainStoryboard.h"
#include "app/ViewController.h"
#include "app/tests/TestDoubles.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/graphics/PngBytes.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace platform;
using platform::ui::test::By;

namespace {

// The scheme and the host with its port come from the strings file that SetUp writes; the query is
// added by the till.
constexpr const char* kAddress = "http://127.0.0.1:8123?mobile=iOsV4";

class PageLoadFailure : public ::testing::Test {
protected:
    // The engine and the strings must be in place before the controller is built, because building
    // it starts the first load. Tests therefore begin with one request already counted.
    void SetUp() override {
        FakeWebView::install();
        // The stream is a temporary, so the file is closed and complete before its path is handed
        // to the bundle on the next statement.
        std::ofstream(dir / "page.strings") << R"("protocolHome" = "http";
"till.example.com" = "127.0.0.1:8123";
)";
        Bundle::mainBundle().setOverrideStrings(dir / "page.strings");
        till = MainStoryboard::instantiateInitialViewController(host.window());
        host.runPending();
        web = FakeWebView::latest();
        ASSERT_TRUE(web);
    }

    // The page server is down: the engine reports the refused connection.
    void loadRefused() {
        web->startProvisional();
        Error refused("g-io-error-quark", 39, "Could not connect: Connection refused");
        // The engine's failing address carries a slash at the end, while the message is expected
        // to show the address without it.
        refused.userInfo[kErrorFailingURLStringKey] = std::string(kAddress) + "/";
        web->fail(refused, true);
        host.runPending();
    }
    // The page server is back: the page loads.
    void loadSucceeds() {
        web->startProvisional();
        web->finishDocument();
        host.runPending();
    }
    size_t loads() const { return web->loadedRequests().size(); }
    // Gives an empty text when no message is shown, so a test can call it without checking for the
    // view first.
    std::string countdown() const {
        auto* failure = till->pageLoadFailureView();
        return failure ? failure->countdownLabel().text() : "";
    }
    // Converting to a null view gives window coordinates, which is what the window's hit testing
    // expects.
    ui::Point pageMiddle() {
        ui::Rect page = till->view().convert(till->view().bounds(), nullptr);
        return {page.midX(), page.midY()};
    }

    // Members are destroyed in reverse order: the web view and the till go before the driver and
    // the host they were used with, and the folder goes last.
    test::TempDir dir;
    apptest::LogCapture log;
    ui::HeadlessHost host{ui::DeviceProfile::tablet()};
    ui::test::Driver driver{host};
    std::shared_ptr<ViewController> till;
    std::shared_ptr<FakeWebView> web;
};

TEST_F(PageLoadFailure, ShowsTheReasonInPlaceOfThePageAndCountsDownToTheNextTry) {
    EXPECT_FALSE(host.window().capturesPointAt(pageMiddle())) << "the page takes input";
    loadRefused();
    ASSERT_TRUE(driver.find(By::text("The till page could not be loaded.")));
    auto* failure = till->pageLoadFailureView();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reasonLabel().text(),
              std::string("Could not connect: Connection refused\n") + kAddress);
    EXPECT_EQ(countdown(), "Trying again in 2 seconds.");
    EXPECT_TRUE(host.window().capturesPointAt(pageMiddle())) << "the message covers the page";
    EXPECT_TRUE(log.contains("Could not connect: Connection refused"));

    host.advance(seconds(1));
    EXPECT_EQ(countdown(), "Trying again in 1 second.");
    // The count is still that of the first load from SetUp; the second request comes only when the
    // full two seconds are over.
    EXPECT_EQ(loads(), 1u);
    host.advance(seconds(1));
    EXPECT_EQ(loads(), 2u) << "tried again by itself";
    EXPECT_EQ(web->loadedRequests().back().url, kAddress);
    EXPECT_EQ(countdown(), "Trying again now.");
    EXPECT_TRUE(driver.find(By::text("Retry"))) << "the message stays while the try runs";
}

// A main queue busy elsewhere (a payment's screens, a slow page) runs the countdown's steps
// late; the try still starts when the message said it would.
TEST_F(PageLoadFailure, TheTryStartsWhenPromisedThoughTheMainQueueRunsLate) {
    // The second round fails the retry that the first round started, which is why its pause is 4
    // seconds and not 2.
    for (int pause : {2, 4}) {
        SCOPED_TRACE(pause);
        size_t before = loads();
        loadRefused();
        ASSERT_EQ(countdown(), "Trying again in " + std::to_string(pause) + " seconds.");
        auto clock = host.loop().virtualClock();
        // Halfway through the first second the clock jumps ahead by one second, as if the queue
        // had been blocked. A countdown that merely counted its own one-second steps would then
        // start the try late.
        mainQueue().after(milliseconds(500), [clock] { clock->set(clock->now() + seconds(1)); });
        // Stops 1 ms before the promised time. The text still says 1 second, so the time left is
        // rounded up.
        host.advance(seconds(pause) - milliseconds(1));
        EXPECT_EQ(countdown(), "Trying again in 1 second.");
        EXPECT_EQ(loads(), before) << "not before " << pause << " s";
        host.advance(milliseconds(1));
        EXPECT_EQ(loads(), before + 1) << "tried again after " << pause << " s";
        EXPECT_EQ(countdown(), "Trying again now.");
    }
}

TEST_F(PageLoadFailure, EveryTextAndTheRetryButtonReadAtFourAndAHalfToOne) {
    loadRefused();
    auto* failure = till->pageLoadFailureView();
    ASSERT_TRUE(failure);
    // An empty countdown would give the contrast check nothing to measure, so it must have text
    // first.
    ASSERT_FALSE(countdown().empty());
    EXPECT_EQ(ui::test::unreadableTexts(*failure), std::vector<std::string>{});
}

TEST_F(PageLoadFailure, PausesBetweenTriesDoubleUpToAMinute) {
    size_t expectedLoads = 1;
    // After 32 the doubling would give 64, which is capped at 60; the second 60 shows that the
    // pause stays there. No load succeeds in between, as that would start the row again at 2.
    for (int pause : {2, 4, 8, 16, 32, 60, 60}) {
        loadRefused();
        EXPECT_EQ(countdown(), "Trying again in " + std::to_string(pause) + " seconds.");
        host.advance(seconds(pause - 1));
        EXPECT_EQ(loads(), expectedLoads) << "not before " << pause << " s";
        host.advance(seconds(1));
        EXPECT_EQ(loads(), ++expectedLoads) << "after " << pause << " s";
    }
}

TEST_F(PageLoadFailure, WhenTheServerIsBackThePageLoadsWithoutARestart) {
    loadRefused();
    host.advance(seconds(2));
    loadRefused();
    host.advance(seconds(4));
    // One load from SetUp and two tries, after 2 and after 4 seconds.
    ASSERT_EQ(loads(), 3u);
    loadSucceeds();
    EXPECT_EQ(till->pageLoadFailureView(), nullptr);
    EXPECT_FALSE(driver.find(By::text("Retry")));
    EXPECT_FALSE(host.window().capturesPointAt(pageMiddle())) << "the page takes input again";
    // Twice the longest pause, so a timer left running would have fired by now.
    host.advance(seconds(120));
    EXPECT_EQ(loads(), 3u) << "no try is left pending";

    loadRefused();
    EXPECT_EQ(till->pageLoadFailureView(), nullptr)
        << "a failed navigation later leaves the page that is shown";
}

TEST_F(PageLoadFailure, RetryTriesAtOnce) {
    loadRefused();
    // The second refusal comes without any time passing, so the pause is already 4 seconds while
    // only one request was made.
    loadRefused();
    EXPECT_EQ(countdown(), "Trying again in 4 seconds.");
    ASSERT_TRUE(driver.tap(till->pageLoadFailureView()->retryButton()));
    EXPECT_EQ(loads(), 2u);
    EXPECT_EQ(countdown(), "Trying again now.");
    // Longer than the 4 seconds that were pending when the button was tapped. A countdown that was
    // not stopped by the tap would add a third request here.
    host.advance(seconds(10));
    EXPECT_EQ(loads(), 2u) << "the countdown waits for this try";
    loadSucceeds();
    EXPECT_EQ(till->pageLoadFailureView(), nullptr);
}

// A process that ends after the page has loaded gets its own title and reason but uses the same
// countdown as a refused load.
TEST_F(PageLoadFailure, AnEndedPageProcessIsSaidAndThePageLoadsAgainAfterTheSamePause) {
    struct Case {
        WebContentTermination reason;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {WebContentTermination::crashed, "The page's process crashed.",
         "the till page stopped: the page's process crashed; it is loaded again in 2 seconds"},
        {WebContentTermination::exceededMemoryLimit,
         "The page's process ran out of memory and was stopped.",
         "the till page stopped: the page's process ran out of memory and was stopped; it is "
         "loaded again in 2 seconds"},
        {WebContentTermination::terminatedByApp, "The page's process was stopped.",
         "the till page stopped: the page's process was stopped; it is loaded again in 2 "
         "seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A finished load resets the pause, so the rounds all start at 2 seconds. It also
        // completes the try that the round before left running.
        loadSucceeds();
        size_t before = loads();
        // Emptied so that the comparison below sees only the line written for this ending.
        log.clear();
        web->terminateWebContent(c.reason);
        host.runPending();
        ASSERT_TRUE(till->pageLoadFailureView()) << "the frozen page is covered";
        EXPECT_EQ(till->pageLoadFailureView()->titleLabel().text(), "The till page stopped.")
            << "it had loaded";
        EXPECT_EQ(till->pageLoadFailureView()->reasonLabel().text(),
                  std::string(c.text) + "\n" + kAddress);
        EXPECT_EQ(countdown(), "Trying again in 2 seconds.");
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        host.advance(seconds(2));
        EXPECT_EQ(loads(), before + 1);
        EXPECT_EQ(web->loadedRequests().back().url, kAddress);
        // The page is no longer loaded at this point, so the title changes from stopped to could
        // not be loaded.
        loadRefused();
        EXPECT_EQ(till->pageLoadFailureView()->titleLabel().text(),
                  "The till page could not be loaded.")
            << "the try to load it again failed";
        EXPECT_EQ(countdown(), "Trying again in 4 seconds.") << "the pauses double as for loads";
        host.advance(seconds(4));
    }
    loadSucceeds();
    EXPECT_EQ(till->pageLoadFailureView(), nullptr);
}

// Follows results that arrive while no page can take them. A result is kept until its script has
// run without an error, and is then dropped so that the page does not get it twice.
TEST_F(PageLoadFailure, APaymentResultWaitsForThePageAndStaysUntilThePageHasTakenIt) {
    const std::string callBack = "iOsKelvoPaymentResult('A17');";
    // The fake keeps the scripts of the whole test, including those that failed, so the count adds
    // up across page loads.
    auto callBacks = [&] {
        const auto& scripts = web->evaluatedScripts();
        return std::count(scripts.begin(), scripts.end(), callBack);
    };
    loadSucceeds();
    web->terminateWebContent(WebContentTermination::crashed);
    till->reportPaymentResult("A17");
    host.runPending();
    EXPECT_EQ(callBacks(), 0) << "nobody is there to take it";

    host.advance(seconds(2));
    web->startProvisional();
    till->reportPaymentResult("B18");
    host.runPending();
    EXPECT_EQ(callBacks(), 0) << "the page that loads is not there yet";
    // Only the next script fails. That is the one for A17, the older result, while B18 behind it
    // goes through.
    web->failNextEvaluation(Error("WebKitJavascriptError", 699, "the page is gone"));
    web->finishDocument();
    host.runPending();
    EXPECT_EQ(web->evaluatedScripts(),
              (std::vector<std::string>{callBack, "iOsKelvoPaymentResult('B18');"}));
    EXPECT_EQ(till->keptPaymentResults(), 1u) << "the refused one is kept";

    loadSucceeds();
    // One refused attempt and one that was taken make two.
    EXPECT_EQ(callBacks(), 2) << "the next page gets it";
    EXPECT_EQ(till->keptPaymentResults(), 0u);
    loadSucceeds();
    EXPECT_EQ(callBacks(), 2) << "a result the page took is not sent again";

    // C19 arrives while a new load is under way, so it waits. When that load fails the earlier
    // page is still there, and the result goes to it at once instead of waiting for another load.
    web->startProvisional();
    till->reportPaymentResult("C19");
    web->fail(Error("g-io-error-quark", 39, "Could not connect: Connection refused"), true);
    host.runPending();
    EXPECT_EQ(web->evaluatedScripts().back(), "iOsKelvoPaymentResult('C19');")
        << "a load that failed left the shown page, which takes it";
    EXPECT_EQ(till->keptPaymentResults(), 0u);
}

TEST_F(PageLoadFailure, TheMessageIsDrawnOverThePageAtAnyWindowSize) {
    loadRefused();
    // The window changes size after the message has appeared, so the message has to follow the new
    // layout.
    host.window().setProfile(ui::DeviceProfile::window({800, 500}));
    host.window().layoutTree();
    auto* failure = till->pageLoadFailureView();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->frame().size.width, 800);
    EXPECT_EQ(failure->frame().size.height, till->view().bounds().size.height);
    Bytes png = host.snapshotPNG();
    std::filesystem::path shots = std::filesystem::path(TILL_BINARY_DIR) / "snapshots";
    std::filesystem::create_directories(shots);
    std::ofstream(shots / "page-load-failure.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    cairo_surface_t* picture = createSurfaceFromPngBytes(png);
    ASSERT_TRUE(picture);
    // Cairo asks for a flush before the pixels are read directly.
    cairo_surface_flush(picture);
    int width = cairo_image_surface_get_width(picture);
    int height = cairo_image_surface_get_height(picture);
    int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    // Reads the second byte of a four-byte pixel, one colour channel, which is enough to tell dark
    // text from white paper. Rows are stepped by the stride because it may be wider than the
    // pixels need.
    auto grey = [&](int x, int y) {
        return data[y * stride + x * 4 + 1];
    };
    EXPECT_EQ(grey(width / 2, height / 8), 255) << "white paper, not the grey page placeholder";
    int dark = 0;
    // Only the middle half of the height is searched, where the text is expected.
    for (int y = height / 4; y < height * 3 / 4; ++y) {
        for (int x = 0; x < width; ++x) {
            dark += grey(x, y) < 96 ? 1 : 0;
        }
    }
    // The pixel data belongs to the surface, so it is released only after the last read.
    cairo_surface_destroy(picture);
    EXPECT_GT(dark, 200) << "the message's text is drawn";
}

} // namespace
