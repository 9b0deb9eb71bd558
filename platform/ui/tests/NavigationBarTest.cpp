/*
 * Lays out a bar 320 points wide with a button on the left, on the right or on both sides, and
 * checks that the title keeps its full text width, stays clear of the buttons and is centred when
 * both sides are taken.
 */
#include "platform/ui/NavigationBar.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// A title longer than the room on the button's side moves into the empty side of the bar.
TEST(NavigationBarTitle, UsesTheFreeWidthBesideTheButtons) {
    // The checks depend on text widths, so the fonts are fixed before the first label is measured.
    test::pinTestFonts();
    struct Case {
        const char* title;
        bool leftButton;
        bool rightButton;
    };
    const Case cases[] = {
        {"Pay by text message", true, false},
        {"Payment methods", false, true},
        {"Payment", true, true},
    };
    for (const auto& c : cases) {
        auto bar = make<NavigationBar>();
        bar->setFrame({0, 0, 320, NavigationBar::barHeight});
        NavigationItem item;
        item.setTitle(c.title);
        if (c.leftButton) {
            item.setLeftBarButtonItem(std::make_shared<BarButtonItem>(SystemItem::Cancel, nullptr));
        }
        if (c.rightButton) {
            item.setRightBarButtonItem(
                std::make_shared<BarButtonItem>("Next", BarButtonItemStyle::Done, nullptr));
        }
        bar->show(&item, std::nullopt);
        // Frames are valid only after layout, so it is forced before they are read.
        bar->layoutIfNeeded();
        const Rect title = bar->titleLabel().frame();
        // The needed width is rounded up to whole points, so a label narrower by even a fraction
        // counts as cut off.
        EXPECT_GE(title.width(), std::ceil(bar->titleLabel().sizeThatFits({0, 44}).width))
            << c.title << " is cut off";
        if (c.leftButton) {
            EXPECT_GE(title.minX(), bar->leftButton()->frame().maxX()) << c.title;
        }
        if (c.rightButton) {
            EXPECT_LE(title.maxX(), bar->rightButton()->frame().minX()) << c.title;
        }
        // With one button the title may move off centre; 160 is the middle of the bar.
        if (c.leftButton == c.rightButton) {
            EXPECT_NEAR(title.midX(), 160, 1) << c.title << " stays centred while it fits";
        }
    }
}

} // namespace
} // namespace platform::ui
