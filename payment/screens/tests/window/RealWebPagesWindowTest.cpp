// The screens' web pages on the desktop's web engine in a real window: the in-package browser
// shows a loopback page where its web area is and hands a clicked link to the desktop, and the
// signature screen shows the direct-debit mandate text over the pad.
#include "payment/screens/ZUDSignatureVC.h"
#include "payment/screens/ZUDWebBrowser.h"
#include "payment/screens/tests/window/SignatureStepControllerDouble.h"

#include "payment/model/KLVJSSignupScreen.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/URLOpener.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/host/testing/WebPageProbe.h"
#include "platform/ui/NavigationController.h"
#include "tools/pageserver/StaticHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace payment {
namespace {

namespace ui = platform::ui;
using platform::hosttest::WebPageProbe;

class RecordingOpener final : public platform::URLOpener {
public:
    std::vector<std::string> opened;
    bool canOpenURL(const platform::URL&) override { return true; }
    bool openURL(const platform::URL& url) override {
        opened.push_back(url.absoluteString());
        return true;
    }
};

class RealWebPages : public ::testing::Test {
protected:
    RealWebPages() { platform::WebKitWebViewEngine::install(); }
    ~RealWebPages() override {
        platform::WebView::setFactory({});
        platform::URLOpener::setShared(nullptr);
    }
};

TEST_F(RealWebPages, TheBrowserShowsALoopbackPageAndAClickedLinkLeavesForTheDesktop) {
    platform::test::TempDir dir;
    std::ofstream(dir / "help.html")
        << "<!DOCTYPE html><html><body style='margin:0'><h1 id='t'>Help page</h1>"
           "<a id='more' href='https://example.org/more' style='display:block;font-size:40px'>"
           "More help</a></body></html>";
    tools::StaticHttpServer server(dir.path());
    ASSERT_TRUE(server.start().ok());
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/help.html";

    platform::hosttest::KitWindow kit({320, 568}, platform::hosttest::KitWindow::Time::Real);
    auto opener = std::make_shared<RecordingOpener>();
    platform::URLOpener::setShared(opener);
    auto browser = std::make_shared<ZUDWebBrowser>();
    browser->setURL(platform::URL::fromString(url));
    kit.setRootViewController(std::make_shared<ui::NavigationController>(browser));
    WebPageProbe page(kit, browser->webViewArea().page());
    ASSERT_TRUE(page.real());

    ASSERT_TRUE(page.waitFor("document.getElementById('t') ? document.getElementById('t')"
                             ".textContent : ''",
                             "Help page"));
    ASSERT_TRUE(kit.runUntil([&] { return !browser->activity().isAnimating(); }));
    ui::Rect area = browser->webViewArea().convert(browser->webViewArea().bounds(), nullptr);
    EXPECT_TRUE(kit.runUntil([&] { return page.bounds() == area; }))
        << "the page sits where the browser's web area is";
    EXPECT_EQ(browser->currentURL(), url) << "the first load stays";

    auto link = page.centreOf("#more");
    ASSERT_TRUE(link);
    ASSERT_TRUE(kit.clickAt(*link));
    EXPECT_TRUE(kit.runUntil([&] { return !opener->opened.empty(); }));
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://example.org/more"});
    EXPECT_EQ(page.evaluate("location.href"), url) << "the page itself stays";
}

TEST_F(RealWebPages, TheSignatureScreenShowsTheMandateTextOverThePad) {
    platform::Device::current().setScreenSize(768, 1024);
    platform::hosttest::KitWindow kit({768, 1024}, platform::hosttest::KitWindow::Time::Real);
    Json json = {{"ref", "signature"},
                 {"type", "signature"},
                 {"supp_info",
                  {{"signature_screen_type", "signature_elv_long"},
                   {"card_number", "**** **** **** 4242"},
                   {"to_business", "Corner Shop"}}}};
    auto screen = std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
    auto step = std::make_shared<test::SignatureStepControllerDouble>();
    auto vc = ZUDSignatureVC::dialogControllerWithScreen(screen, step);
    vc->setCobrandingURLSource([](long) { return std::nullopt; });
    vc->setTextMerchantAddressELV("Corner <Shop>, Main Street 1");
    kit.setRootViewController(std::make_shared<ui::NavigationController>(vc));
    WebPageProbe page(kit, vc->legalDislaimerWebView().page());
    ASSERT_TRUE(page.real());

    ui::Rect area =
        vc->legalDislaimerWebView().convert(vc->legalDislaimerWebView().bounds(), nullptr);
    ASSERT_FALSE(area.isEmpty());
    EXPECT_TRUE(kit.runUntil([&] { return page.bounds() == area; }))
        << "the mandate text sits in its place above the pad";
    // The page runs no scripts, so its text is seen in the engine's own picture of it.
    EXPECT_TRUE(kit.runUntil([&] { return page.darkPixels().value_or(0) > 200; }))
        << "the mandate text is drawn";
    platform::Device::current().setScreenSize(1024, 768);
}

} // namespace
} // namespace payment
