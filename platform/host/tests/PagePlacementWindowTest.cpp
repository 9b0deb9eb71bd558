// Pages that screens show in web view placeholders of their own: the host puts each page's
// native view at its placeholder's frame in the real window, clips it to what the views around
// it leave visible, turns it with a turned placeholder, follows moves and hiding, and takes it
// out when the placeholder goes.
#include "platform/host/WebKitWebViewEngine.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/host/testing/WebPageProbe.h"
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Gives the widget's bounds in the coordinates of the window's child, so they compare directly
// with frames in the window. When GTK cannot relate the two widgets, the result is an empty
// rectangle, which fails a comparison with a real frame.
ui::Rect boundsOf(hosttest::KitWindow& kit, GtkWidget* widget) {
    graphene_rect_t r;
    GtkWidget* overlay = gtk_window_get_child(kit.host().gtkWindow());
    if (!gtk_widget_compute_bounds(widget, overlay, &r)) {
        return {};
    }
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// The web view factory is shared by the whole process. Each test installs the WebKit engine before
// its body runs and sets an empty factory afterwards, so the choice does not reach tests outside
// this fixture.
struct PagePlacement : ::testing::Test {
    PagePlacement() { WebKitWebViewEngine::install(); }
    ~PagePlacement() override { WebView::setFactory({}); }
};

TEST_F(PagePlacement, APageFollowsItsPlaceholderAndLeavesWithIt) {
    hosttest::KitWindow kit({400, 300});
    auto area = ui::make<ui::WebView>();
    area->setFrame({{40, 30}, {200, 120}});
    auto engine = std::dynamic_pointer_cast<WebKitWebViewEngine>(WebView::make({}));
    ASSERT_TRUE(engine);
    engine->loadHTMLString({"<p>page</p>", std::nullopt});
    area->setPage(engine);
    kit.showView(area);
    GtkWidget* web = engine->widget();
    hosttest::WebPageProbe probe(kit, engine);
    auto picks = [&](ui::Point p) {
        return probe.takesPointerAt(p);
    };

    // Placement follows from the running loop rather than from showView itself, so the frame is
    // polled for. The checks after it need the page in place, hence an assertion.
    ASSERT_TRUE(kit.runUntil([&] {
        return probe.bounds() == ui::Rect{40, 30, 200, 120};
    })) << "at the placeholder's frame";
    // The frame spans x 40 to 240 and y 30 to 150, so (140, 90) is its middle and (300, 250) lies
    // outside it.
    EXPECT_TRUE(picks({140, 90})) << "the page, not the drawn layer, takes the pointer";
    EXPECT_FALSE(picks({300, 250}));

    area->setFrame({{100, 60}, {150, 100}});
    EXPECT_TRUE(kit.runUntil([&] {
        return probe.bounds() == ui::Rect{100, 60, 150, 100};
    })) << "moves and resizes with it";

    area->setHidden(true);
    EXPECT_TRUE(kit.runUntil([&] { return !picks({170, 110}); })) << "hides with it";
    area->setHidden(false);
    // Taking the pointer again at the same point shows that the miss before came from hiding, not
    // from a page that had gone.
    EXPECT_TRUE(kit.runUntil([&] { return picks({170, 110}); }));

    area->removeFromSuperview();
    EXPECT_TRUE(kit.runUntil([&] { return gtk_widget_get_parent(web) == nullptr; }))
        << "leaves the window with it";
    // Leaving the widget tree is not enough: the host must also have dropped the page from its own
    // list.
    EXPECT_TRUE(kit.host().placedPageWidgets().empty());
}

TEST_F(PagePlacement, APageHalfScrolledOutIsClippedToTheVisiblePart) {
    hosttest::KitWindow kit({400, 300});
    auto frame = ui::make<ui::View>();
    frame->setFrame({{20, 100}, {300, 80}});
    frame->setClipsToBounds(true);
    auto area = ui::make<ui::WebView>();
    // The page begins 50 above a clipping view only 80 high. In the window it spans y 50 to 250,
    // while the clipping view shows y 100 to 180.
    area->setFrame({{0, -50}, {300, 200}});
    frame->addSubview(area);
    auto engine = std::dynamic_pointer_cast<WebKitWebViewEngine>(WebView::make({}));
    engine->loadHTMLString({"<p>page</p>", std::nullopt});
    area->setPage(engine);
    kit.showView(frame);
    GtkWidget* web = engine->widget();
    hosttest::WebPageProbe probe(kit, engine);
    auto picks = [&](ui::Point p) {
        return probe.takesPointerAt(p);
    };

    ASSERT_TRUE(kit.runUntil([&] {
        return probe.bounds() == ui::Rect{20, 50, 300, 200};
    })) << "the page keeps its whole size, so it does not lay out again while it scrolls";
    // The clipping is done by the page's parent widget, which has the size of the visible part,
    // while the page inside keeps its full 200 and hangs out of it.
    EXPECT_EQ(boundsOf(kit, gtk_widget_get_parent(web)), (ui::Rect{20, 100, 300, 80}));
    EXPECT_TRUE(picks({150, 140}));
    // The point (150, 70) is within the page's own bounds, which begin at y 50, but above the clip
    // at y 100.
    EXPECT_FALSE(picks({150, 70})) << "nothing of it shows above the clipping view";
}

TEST_F(PagePlacement, APageInATurnedViewTurnsWithIt) {
    hosttest::KitWindow kit({400, 600}, hosttest::KitWindow::Time::Real);
    auto turned = ui::make<ui::View>();
    turned->setBounds({{0, 0}, {500, 300}});
    turned->setCenter({200, 300});
    // A quarter turn counter-clockwise: the view's top edge runs down the window's left side.
    turned->setTransform({0, -1, 1, 0, 0, 0});
    auto area = ui::make<ui::WebView>();
    area->setFrame({{50, 20}, {400, 100}});
    turned->addSubview(area);
    auto engine = std::dynamic_pointer_cast<WebKitWebViewEngine>(WebView::make({}));
    engine->loadHTMLString({"<body style='margin:0'><div style='height:10px;background:#000'>"
                            "</div><div style='height:2000px'></div></body>",
                            std::nullopt});
    area->setPage(engine);
    kit.showView(turned);
    hosttest::WebPageProbe probe(kit, engine);

    // With the turn, the 400 by 100 placeholder becomes a rectangle 100 wide and 400 high at (70,
    // 100).
    ui::Rect onScreen = area->convert(area->bounds(), nullptr);
    ASSERT_TRUE(kit.runUntil([&] { return probe.covers(onScreen); }))
        << "the page covers its placeholder on screen";
    // The widget's own size stays unturned. If the turned 100 by 400 were used for layout, the
    // page would wrap its content to the wrong width.
    EXPECT_EQ(gtk_widget_get_width(probe.widget()), 400);
    EXPECT_EQ(gtk_widget_get_height(probe.widget()), 100) << "laid out at the placeholder's size";
    EXPECT_TRUE(probe.waitFor("[innerWidth, innerHeight]", nlohmann::json({400, 100})));

    // Takes a point in the placeholder's own coordinates, and the mask drops the pixel's top byte
    // so that only the colour is compared with black.
    auto dark = [&](ui::Point inArea) {
        return (kit.input().pixel(area->convert(inArea, nullptr)) & 0xFFFFFF) == 0;
    };
    // The black strip is 10 high, so y 4 is inside it. Points near both ends and in the middle
    // prove the direction: {20, 4} lands at (74, 480) in the window and {380, 4} at (74, 120).
    EXPECT_TRUE(kit.runUntil([&] {
        return dark({20, 4}) && dark({200, 4}) && dark({380, 4});
    })) << "the page's top edge lies along its placeholder's top edge";
    EXPECT_FALSE(dark({200, 50}));
    EXPECT_TRUE(probe.takesPointerAt(area->convert(ui::Point{200, 50}, nullptr)));

    ASSERT_TRUE(kit.wheel(area->convert(ui::Point{200, 50}, nullptr), 3));
    // The content is over 2000 high in a view of 100, so there is room to scroll. An evaluation
    // without an answer counts as 0 and the polling goes on.
    EXPECT_TRUE(kit.runUntil([&] { return probe.evaluate("scrollY").value_or(0) != 0; }))
        << "the wheel where the page shows scrolls it";
}

} // namespace
