/*
 * Runs the browser screen in a test window with a fake web view in place of the page and a
 * recording opener in place of the desktop. The set-up installs both before the window shows the
 * browser, so that its first load already reaches the fake. The tests then play the page's part,
 * reporting navigations, loads and failures, and read the returned policy, the opened addresses,
 * the alert and the spinner. The schemes the opener claims decide what may leave the browser, and
 * tests remove some to act as a desktop without a handler.
 */
#include "payment/screens/ZUDWebBrowser.h"

#include "platform/foundation/URLOpener.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <set>

namespace payment {
namespace {

using platform::NavigationActionPolicy;
using platform::NavigationType;

// Records what the browser hands to the desktop; claims the schemes it is given.
class RecordingOpener final : public platform::URLOpener {
public:
    // Public so that a test can erase a scheme. file and javascript are missing, which is why such
    // links open nothing.
    std::set<std::string> schemes{"http", "https", "tel", "mailto"};
    std::vector<std::string> opened;

    bool canOpenURL(const platform::URL& url) override { return schemes.count(url.scheme()) > 0; }
    // Reports success without opening anything; the recorded text is the full address, query
    // included.
    bool openURL(const platform::URL& url) override {
        opened.push_back(url.absoluteString());
        return true;
    }
};

class WebBrowserWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake has to be installed before the browser creates its web view, and the address
        // set before the browser is shown and loads it. latest() is asked last, once that view
        // exists.
        platform::FakeWebView::install();
        platform::URLOpener::setShared(opener);
        browser->setURL(platform::URL::fromString("http://127.0.0.1:8080/help.html"));
        browser->setTitle("Help");
        kit.setRootViewController(std::make_shared<platform::ui::NavigationController>(browser));
        kit.advance(std::chrono::milliseconds(100));
        page = platform::FakeWebView::latest();
        ASSERT_TRUE(page);
    }
    // The shared opener outlives the fixture, so it is reset to keep this recorder out of other
    // tests.
    void TearDown() override { platform::URLOpener::setShared(nullptr); }

    // Null both without a key window and without an alert. Looked up on each call, since alerts
    // come and go as the clock moves.
    static platform::ui::AlertView* shownAlert() {
        auto* window = platform::ui::Window::keyWindow();
        return window ? window->currentAlert() : nullptr;
    }

    platform::hosttest::KitWindow kit{{320, 568}};
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<ZUDWebBrowser> browser = std::make_shared<ZUDWebBrowser>();
    std::shared_ptr<platform::FakeWebView> page;
};

TEST_F(WebBrowserWindowTest, OnlyThePagesOwnLoadsStayAndLinksLeaveByScheme) {
    ASSERT_EQ(page->loadedRequests().size(), 1u);
    EXPECT_EQ(page->loadedRequests()[0].url, "http://127.0.0.1:8080/help.html");

    struct Case {
        std::string url;
        NavigationType type;
        NavigationActionPolicy policy;
        std::vector<std::string> opened;
    };
    // Loads of type other, such as the page and its frames, are allowed. A clicked link or a
    // submitted form is cancelled even for the page's own host, and goes to the opener if its
    // scheme is claimed.
    std::vector<Case> cases = {
        {"http://127.0.0.1:8080/help.html",
         NavigationType::other,
         NavigationActionPolicy::allow,
         {}},
        {"http://127.0.0.1:8080/frame.html",
         NavigationType::other,
         NavigationActionPolicy::allow,
         {}},
        {"https://example.org/more",
         NavigationType::linkClicked,
         NavigationActionPolicy::cancel,
         {"https://example.org/more"}},
        {"http://127.0.0.1:8080/form",
         NavigationType::formSubmitted,
         NavigationActionPolicy::cancel,
         {"http://127.0.0.1:8080/form"}},
        {"mailto:help@example.org?subject=Hi",
         NavigationType::linkClicked,
         NavigationActionPolicy::cancel,
         {"mailto:help@example.org?subject=Hi"}},
        {"file:///etc/passwd", NavigationType::linkClicked, NavigationActionPolicy::cancel, {}},
        {"javascript:alert(1)", NavigationType::linkClicked, NavigationActionPolicy::cancel, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The record accumulates, so without this a case would also see the addresses opened by
        // earlier ones.
        opener->opened.clear();
        EXPECT_EQ(page->navigate(c.url, c.type), c.policy);
        EXPECT_EQ(opener->opened, c.opened);
    }
}

TEST_F(WebBrowserWindowTest, ATelephoneLinkAsksBeforeDialling) {
    // The navigation is refused at once, whatever the merchant answers; dialling goes through the
    // opener after the alert.
    EXPECT_EQ(page->navigate("tel:+4930123", NavigationType::linkClicked),
              NavigationActionPolicy::cancel);
    kit.advance(std::chrono::milliseconds(300));
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_TRUE(opener->opened.empty()) << "nothing is dialled before the merchant agrees";
    // The first button besides cancel is the one that agrees to the call.
    shownAlert()->dismissWithClickedButton(shownAlert()->firstOtherButtonIndex(), false);
    kit.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(opener->opened, std::vector<std::string>{"tel:+4930123"});

    // Without a telephone handler nothing happens at all.
    opener->opened.clear();
    opener->schemes.erase("tel");
    page->navigate("tel:+4930123", NavigationType::linkClicked);
    kit.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(WebBrowserWindowTest, TheSpinnerFollowsTheLoadsAndACancelledLoadShowsNoAlert) {
    // Two overlapping loads: the browser counts them, 2, then 1 after the finish, and the spinner
    // stops at 0.
    page->startProvisional();
    page->startProvisional();
    EXPECT_TRUE(browser->activity().isAnimating());
    EXPECT_EQ(browser->activeRequests(), 2u);
    page->finishDocument();
    EXPECT_TRUE(browser->activity().isAnimating()) << "one load still runs";

    // A cancelled load neither alerts nor lowers the count, which stays at 1.
    page->fail(platform::Error(platform::kURLErrorDomain, platform::kURLErrorCancelled), true);
    kit.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(browser->activity().isAnimating()) << "a cancelled load changes nothing";

    // A real failure ends the last load, taking the count to 0, and its description becomes the
    // alert's message.
    page->fail(platform::Error(platform::kURLErrorDomain, platform::kURLErrorTimedOut,
                               "The request timed out."),
               false);
    kit.advance(std::chrono::milliseconds(300));
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->message(), "The request timed out.");
    EXPECT_FALSE(browser->activity().isAnimating());
}

TEST_F(WebBrowserWindowTest, SharingWritesTheAddressIntoAMailForTheDesktop) {
    browser->shareCurrentURL();
    ASSERT_EQ(opener->opened.size(), 1u);
    // The title becomes the subject. The body is two line breaks, the address and three more line
    // breaks, with the address's own colons and slashes escaped so that they cannot be read as
    // part of the mailto address.
    EXPECT_EQ(opener->opened[0],
              "mailto:?subject=Help&body=%0A%0Ahttp%3A%2F%2F127.0.0.1%3A8080%2Fhelp.html%0A%0A%0A");
    opener->opened.clear();
    opener->schemes.erase("mailto");
    browser->shareCurrentURL();
    EXPECT_TRUE(opener->opened.empty()) << "no mail handler: sharing does nothing";
}

} // namespace
} // namespace payment
