/*
 * Brings up what a test needs to run the app in a real window: GTK with the main loop on it, an
 * HTTP server for the test page, and an app delegate launched against that page. servePage runs
 * for the whole suite and leaves the server and its address in static members; usePageServer then
 * writes the server's current port into a strings table in the test's own folder. That has to
 * happen before launch if the app is to load the served page.
 */
#include "app/tests/TillWindowFixture.h"

#include "app/GlobalQueueManager.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/foundation/Bundle.h"
#include "platform/host/MainLoopDriver.h"
#include "platform/host/WebKitWebViewEngine.h"

#include <gtk/gtk.h>

#include <fstream>

namespace apptest {

void startWindowing() {
    // Kept for the whole program: the main queue runs on GTK's loop from here on.
    static auto* driver = [] {
        gtk_init();
        auto* started = new platform::MainLoopDriver();
        platform::WebKitWebViewEngine::install();
        return started;
    }();
    (void)driver;
}

std::filesystem::path testPageFolder() {
    return std::filesystem::path(TILL_SOURCE_DIR) / "resources" / "testpage";
}

void overridePageStrings(const platform::test::TempDir& dir, const std::string& tillHost,
                         const std::string& moreStrings) {
    std::ofstream(dir / "page.strings") << "\"protocolHome\" = \"http\";\n"
                                        << "\"till.example.com\" = \"" << tillHost << "\";\n"
                                        << moreStrings;
    platform::Bundle::mainBundle().setOverrideStrings(dir / "page.strings");
}

void TillWindowFixture::servePage(const std::string& address) {
    startWindowing();
    pageAddress = address;
    page = new tools::StaticHttpServer(testPageFolder());
    ASSERT_TRUE(page->start(address).ok());
}

void TillWindowFixture::TearDownTestSuite() {
    delete page;
}

void TillWindowFixture::usePageServer() {
    overridePageStrings(dir, pageAddress + ":" + std::to_string(page->port()));
}

void TillWindowFixture::stopPageServer() {
    stoppedPagePort = page->port();
    page->stop();
}

bool TillWindowFixture::startPageServerAgain() {
    if (!stoppedPagePort) {
        return true;
    }
    // Taking the remembered port again keeps the address already written into the strings table
    // valid. The port is forgotten only after a successful start, so a failed call can be
    // repeated.
    if (!page->start(pageAddress, *stoppedPagePort).ok()) {
        return false;
    }
    stoppedPagePort.reset();
    return true;
}

void TillWindowFixture::launch(std::shared_ptr<AppDelegate> app,
                               const std::function<void(AppDelegate&)>& beforeLaunch) {
    delegate = std::move(app);
    delegate->setLaunchPause(platform::Duration::zero());
    // Sharing comes first, so beforeLaunch and the launch itself already run with this delegate as
    // the shared one.
    AppDelegate::setShared(delegate);
    if (beforeLaunch) {
        beforeLaunch(*delegate);
    }
    delegate->applicationDidFinishLaunchingWithOptions();
}

std::shared_ptr<AppDelegate> TillWindowFixture::appWithOwnSettings() {
    store = std::make_unique<platform::UserDefaults>(dir / "settings.json");
    return std::make_shared<AppDelegate>(*store);
}

void TillWindowFixture::waitForPrintQueue() {
    platform::Semaphore done;
    GlobalQueueManager::serialQueue().async([&] { done.signal(); });
    done.wait(std::chrono::seconds(60));
}

} // namespace apptest
