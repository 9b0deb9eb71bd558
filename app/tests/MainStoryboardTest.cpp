/*
 * Builds the main screen in a headless window and checks that the web view fills it, takes the
 * input and loads the till page once.
 */
#include "app/MainStoryboard.h"
#include "platform/host/testing/FakeWebView.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MainStoryboard, WebTillViewFillsTheWindowInsideANavigationController) {
    // Installed first, so that the storyboard's web view gets the fake engine that latest()
    // returns below.
    FakeWebView::install();
    ui::HeadlessHost host(ui::DeviceProfile::window({1024, 768}));
    auto root = MainStoryboard::instantiateInitialViewController(host.window());
    host.window().makeKeyAndVisible();
    host.runPending();

    auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(host.window().rootViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(dynamic_cast<ui::WebView*>(&root->view()));

    auto frames = host.window().visibleWebViewFrames();
    ASSERT_EQ(frames.size(), 1u);
    // The full 1024 by 768 is left for the page because the hidden navigation bar takes no height.
    EXPECT_EQ(frames[0].size.width, 1024);
    EXPECT_EQ(frames[0].size.height, 768);
    // False means that no view of the window claims the point, so the event is left to the web
    // engine.
    EXPECT_FALSE(host.window().capturesPointAt({500, 400})) << "the page takes the input";

    auto web = FakeWebView::latest();
    ASSERT_TRUE(web);
    ASSERT_EQ(web->loadedRequests().size(), 1u);
    EXPECT_NE(web->loadedRequests()[0].url.find("?mobile=iOsV4"), std::string::npos);
    EXPECT_TRUE(host.writeSnapshot(TILL_BINARY_DIR "/till-main-screen-headless.png").ok());
}
