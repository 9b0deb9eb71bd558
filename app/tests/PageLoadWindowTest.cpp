// The till page server stopped and started again, in the real window with the desktop's web
// engine. Run under a virtual X server (see CMakeLists.txt).
#include "app/MainStoryboard.h"
#include "app/tests/TillWindowFixture.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/HostWindow.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/host/testing/PageScript.h"
#include "tools/pageserver/StaticHttpServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;
using platform::hosttest::runUntil;

namespace {

// Plays a server outage against the real engine: a refused load, the message over the page, then a
// load that succeeds without any help from the user.
TEST(PageLoadWindow, AStoppedPageServerShowsTheReasonAndThePageLoadsOnceItIsBack) {
    apptest::startWindowing();
    // An address of this run's own, so that no server beside it takes the port meanwhile.
    std::string address = "127.0.77." + std::to_string(2 + getpid() % 250);
    // The last part of the address runs from 2 to 251; process 1234, for example, gives 2 + 234 =
    // 236.
    tools::StaticHttpServer server(apptest::testPageFolder());
    ASSERT_TRUE(server.start(address).ok());
    // Starting once finds a free port. After the stop, connections to it are refused, and the same
    // port is used again when the server comes back.
    int port = server.port();
    server.stop();

    test::TempDir dir;
    // Has to come before the controller is built, which reads the page's address for its first
    // load.
    apptest::overridePageStrings(dir, address + ":" + std::to_string(port));
    auto uiWindow = std::make_shared<ui::Window>(ui::DeviceProfile::window({1024, 768}));
    HostWindow window(nullptr, "Till", uiWindow);
    auto till = MainStoryboard::instantiateInitialViewController(*uiWindow);
    uiWindow->makeKeyAndVisible();
    auto engine = std::dynamic_pointer_cast<WebKitWebViewEngine>(till->webView());
    ASSERT_TRUE(engine);
    window.setWebView(engine);
    window.present();

    ASSERT_TRUE(runUntil([&] { return till->pageLoadFailureView() != nullptr; }))
        << "the refused load is said on screen";
    EXPECT_NE(till->pageLoadFailureView()->reasonLabel().text().find(address), std::string::npos);
    // The point is the middle of the 1024 by 768 window, where the message and the page overlap.
    auto pick = [&] {
        return gtk_widget_pick(GTK_WIDGET(window.gtkWindow()), 512, 384, GTK_PICK_DEFAULT);
    };
    // Until GTK has given the window a size, a pick finds no widget, and the check below would
    // pass for the wrong reason.
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_width(GTK_WIDGET(window.gtkWindow())) > 0; }));
    GtkWidget* picked = pick();
    EXPECT_FALSE(picked &&
                 (picked == engine->widget() || gtk_widget_is_ancestor(picked, engine->widget())))
        << "the message, not the blank page, takes the pointer";

    ASSERT_TRUE(server.start(address, port).ok());
    // The pauses between tries grow, so the next try may be some seconds away and needs a generous
    // limit.
    ASSERT_TRUE(
        runUntil([&] { return till->pageLoadFailureView() == nullptr; }, std::chrono::seconds(60)))
        << "the page loads by itself once the server is back";
    // The message can go before the page's own script has run, so this waits for both the script's
    // object and the finished document. The double negation makes the answer a plain boolean that
    // can equal JSON true.
    ASSERT_TRUE(runUntil([&] {
        return platform::hosttest::evaluateInPage(
                   *engine, "!!window.tillTest && document.readyState === 'complete'",
                   [](const std::function<bool()>& done) {
                       return runUntil(done, std::chrono::seconds(5));
                   }) == nlohmann::json(true);
    }));
    picked = pick();
    EXPECT_TRUE(picked &&
                (picked == engine->widget() || gtk_widget_is_ancestor(picked, engine->widget())))
        << "the page takes the pointer again";
}

} // namespace
