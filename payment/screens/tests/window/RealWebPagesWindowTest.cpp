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

// Takes the place of the desktop's link opener: it accepts every address and keeps the absolute
// string, so a clicked link can be compared and no real browser starts.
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
    // The engine is installed before a test body runs, so the web views made there get it.
    RealWebPages() { platform::WebKitWebViewEngine::install(); }
    // The view factory and the link opener are set globally, not on the fixture. Clearing them
    // here works even when an assertion ends the test early, and the body's windows and screens
    // are gone by then.
    ~RealWebPages() override {
        platform::WebView::setFactory({});
        platform::URLOpener::setShared(nullptr);
    }
};

TEST_F(RealWebPages, TheBrowserShowsALoopbackPageAndAClickedLinkLeavesForTheDesktop) {
    platform::test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the page is fully written
    // before the server starts. The link is a block with 40px text, which gives the click a large
    // target.
    std::ofstream(dir / "help.html")
        << "<!DOCTYPE html><html><body style='margin:0'><h1 id='t'>Help page</h1>"
           "<a id='more' href='https://example.org/more' style='display:block;font-size:40px'>"
           "More help</a></body></html>";
    // Declared after the directory, so the server is destroyed before the files it serves.
    tools::StaticHttpServer server(dir.path());
    ASSERT_TRUE(server.start().ok());
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/help.html";

    // Runs in real time because the web engine loads and draws on its own schedule; hence the
    // checks below poll with runUntil or waitFor instead of advancing a clock.
    platform::hosttest::KitWindow kit({320, 568}, platform::hosttest::KitWindow::Time::Real);
    auto opener = std::make_shared<RecordingOpener>();
    platform::URLOpener::setShared(opener);
    auto browser = std::make_shared<ZUDWebBrowser>();
    browser->setURL(platform::URL::fromString(url));
    kit.setRootViewController(std::make_shared<ui::NavigationController>(browser));
    WebPageProbe page(kit, browser->webViewArea().page());
    ASSERT_TRUE(page.real());

    // The conditional gives an empty string while the heading does not exist yet; without it the
    // script would fail on a null element during loading.
    ASSERT_TRUE(page.waitFor("document.getElementById('t') ? document.getElementById('t')"
                             ".textContent : ''",
                             "Help page"));
    ASSERT_TRUE(kit.runUntil([&] { return !browser->activity().isAnimating(); }));
    // Converting to a null target gives window coordinates, the space in which the page's bounds
    // are compared.
    ui::Rect area = browser->webViewArea().convert(browser->webViewArea().bounds(), nullptr);
    EXPECT_TRUE(kit.runUntil([&] { return page.bounds() == area; }))
        << "the page sits where the browser's web area is";
    EXPECT_EQ(browser->currentURL(), url) << "the first load stays";

    auto link = page.centreOf("#more");
    ASSERT_TRUE(link);
    ASSERT_TRUE(kit.clickAt(*link));
    EXPECT_TRUE(kit.runUntil([&] { return !opener->opened.empty(); }));
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://example.org/more"});
    // Asks the page for its own address, where the earlier check asked the browser object, so a
    // page that followed the link would show up here.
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
    // Answers every request for a cobranding address with none, so the test depends on no such
    // image.
    vc->setCobrandingURLSource([](long) { return std::nullopt; });
    // The address contains < and >, which are markup characters in HTML, the format of the page
    // that shows the mandate.
    vc->setTextMerchantAddressELV("Corner <Shop>, Main Street 1");
    kit.setRootViewController(std::make_shared<ui::NavigationController>(vc));
    WebPageProbe page(kit, vc->legalDislaimerWebView().page());
    ASSERT_TRUE(page.real());

    ui::Rect area =
        vc->legalDislaimerWebView().convert(vc->legalDislaimerWebView().bounds(), nullptr);
    // An empty area could equal the bounds of a page that is not shown, and the next check would
    // then prove nothing.
    ASSERT_FALSE(area.isEmpty());
    EXPECT_TRUE(kit.runUntil([&] { return page.bounds() == area; }))
        << "the mandate text sits in its place above the pad";
    // The page runs no scripts, so its text is seen in the engine's own picture of it.
    EXPECT_TRUE(kit.runUntil([&] { return page.darkPixels().value_or(0) > 200; }))
        << "the mandate text is drawn";
    platform::Device::current().setScreenSize(1024, 768);
}

// On a phone the screen lies on its side so the customer signs in landscape; the mandate page
// turns with it: it lays out along its area's long side, reads the same way as the texts around
// it, and the wheel scrolls it where it shows.
TEST_F(RealWebPages, OnAPhoneTheMandateTurnsWithTheScreen) {
    // The phone size is set before the window and the screen are made, since it is what makes this
    // screen lie on its side.
    platform::Device::current().setScreenSize(320, 568);
    platform::hosttest::KitWindow kit({320, 568}, platform::hosttest::KitWindow::Time::Real);
    // A black bar along the page's top edge over light text that never reads as dark.
    std::string mandate = "<body style='margin:0;color:#a0a0ff'>"
                          "<div style='height:12px;background:#000'></div>";
    // Forty paragraphs make the page taller than its area, which gives the wheel something to
    // scroll.
    for (int line = 0; line < 40; ++line) {
        mandate += "<p>Mandate line " + std::to_string(line) + "</p>";
    }
    Json json = {{"ref", "signature"},
                 {"type", "signature"},
                 {"supp_info",
                  {{"signature_screen_type", "signature_elv_long"},
                   {"legal_text", mandate + "</body>"},
                   {"to_business", "Corner Shop"}}}};
    auto screen = std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
    auto step = std::make_shared<test::SignatureStepControllerDouble>();
    auto vc = ZUDSignatureVC::dialogControllerWithScreen(screen, step);
    vc->setCobrandingURLSource([](long) { return std::nullopt; });
    kit.setRootViewController(std::make_shared<ui::NavigationController>(vc));
    ui::WebView& area = vc->legalDislaimerWebView();
    WebPageProbe page(kit, area.page());
    ASSERT_TRUE(page.real());

    // Bounds are in the area's own coordinates, before the turn, so width is the long side here
    // although the window is taller than it is wide. The converted rectangle below is the turned
    // one.
    ui::Size own = area.bounds().size;
    ASSERT_GT(own.width, own.height) << "the mandate area runs along the turned screen";
    ui::Rect onScreen = area.convert(area.bounds(), nullptr);
    ASSERT_TRUE(kit.runUntil([&] { return page.covers(onScreen); }))
        << "the page covers its area on screen";
    // GTK reports a widget's size in its own coordinates, without the turn. Equal sizes therefore
    // show that the page was laid out wide and then turned, not squeezed into the upright
    // rectangle.
    EXPECT_EQ(gtk_widget_get_width(page.widget()), static_cast<int>(own.width));
    EXPECT_EQ(gtk_widget_get_height(page.widget()), static_cast<int>(own.height))
        << "the page lays out at its area's own, unturned size";

    // Takes a point in the area's own coordinates and reads the window pixel it lands on after the
    // turn. All three colour bytes must be below 0x40: black passes, while the text colour a0a0ff
    // fails at its first byte, 0xa0.
    auto dark = [&](ui::Point inArea) {
        uint32_t colour = kit.input().pixel(area.convert(inArea, nullptr));
        return (colour >> 16 & 0xFF) < 0x40 && (colour >> 8 & 0xFF) < 0x40 &&
               (colour & 0xFF) < 0x40;
    };
    // Depth 6 is the middle of the 12px bar. Three points along the width are needed, because a
    // bar along one of the short sides would not cover them all.
    auto barShows = [&] {
        return dark({own.width * 0.2, 6}) && dark({own.width * 0.5, 6}) &&
               dark({own.width * 0.8, 6});
    };
    ASSERT_TRUE(kit.runUntil(barShows)) << "the page's top edge lies along the area's top edge";
    // Depth 40 lies below the bar, so a window that is simply black everywhere fails here.
    EXPECT_FALSE(dark({own.width * 0.5, 40}));

    ASSERT_TRUE(kit.wheel(area.convert(ui::Point{own.width / 2, own.height / 2}, nullptr), 5));
    // The bar ends at 12, so scrolling by more than 6px moves it off the point at depth 6. Polling
    // gives the engine time to scroll and redraw.
    EXPECT_TRUE(kit.runUntil([&] {
        return !dark({own.width * 0.5, 6});
    })) << "the wheel over the turned page scrolls it";
    platform::Device::current().setScreenSize(1024, 768);
}

} // namespace
} // namespace payment
