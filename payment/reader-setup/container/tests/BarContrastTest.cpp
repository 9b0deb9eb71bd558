// Every kind of bar the package and the app put on screen, drawn as they are, with the colour of
// each button's and the title's text measured against the bar's pixels behind it.
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughViewControllerNavbar.h"
#include "payment/reader-setup/container/KLVTerminalSetupNavigationControllerNavigationBar.h"
#include "payment/screens/KLVPaymentNavigationBar.h"
#include "payment/screens/ZUDWelcomeNavigationController.h"
#include "platform/ui/ColorContrast.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <functional>

namespace payment {
namespace {

using platform::ui::BarButtonItem;
using platform::ui::BarButtonItemStyle;
using platform::ui::Color;
using platform::ui::NavigationBar;
using platform::ui::NavigationItem;
using platform::ui::Rect;
using platform::ui::SystemItem;
using platform::ui::View;

// Pixel channels run from 0 to 255 while Color::rgb takes fractions, so a channel of 51 becomes
// 0.2. Alpha is dropped, because the pixels are read after the bar has been blended onto its
// backdrop.
Color colorOf(platform::ui::Image::Pixel p) {
    return Color::rgb(p.r / 255.0, p.g / 255.0, p.b / 255.0);
}

// The text pixel that stands out most from `background` inside `area`: the text's own colour
// where a stroke covers whole pixels.
Color inkIn(const platform::ui::Image& picture, const Rect& area, const Color& background) {
    // Starting from the background gives a ratio of 1:1, so an area in which no text was drawn
    // returns the background and then misses the 4.5 limit instead of passing unnoticed.
    Color ink = background;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y) {
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
            Color c = colorOf(picture.pixelAt(x, y));
            if (platform::ui::contrastRatio(c, background) >
                platform::ui::contrastRatio(ink, background)) {
                ink = c;
            }
        }
    }
    return ink;
}

struct BarStyle {
    const char* name;
    // A maker rather than a finished bar: listing the styles builds no bar, and the test gets a
    // fresh one when it reaches the style.
    std::function<std::shared_ptr<NavigationBar>()> make;
    Color backdrop;
};

Color lightGrey() {
    return colorForStyle(2).value_or(Color::white(0.97));
}

std::vector<BarStyle> barStyles() {
    return {
        {"plain bar", [] { return platform::ui::make<NavigationBar>(); }, Color::whiteColor()},
        {"payment container's bar", [] { return platform::ui::make<KLVPaymentNavigationBar>(); },
         Color::whiteColor()},
        {"login container's bar",
         [] {
             // The two-argument shared_ptr below points at the bar but counts as an owner of nav,
             // so dropping the bar is what releases the container.
             auto nav = std::make_shared<ZUDWelcomeNavigationController>(
                 std::make_shared<platform::ui::ViewController>());
             nav->view();
             // The bar shows the container's screens' items: the container lives as long.
             return std::shared_ptr<NavigationBar>(nav, &nav->navigationBar());
         },
         Color::whiteColor()},
        {"reader set-up bar",
         [] { return platform::ui::make<KLVTerminalSetupNavigationControllerNavigationBar>(); },
         lightGrey()},
        {"walkthrough bar", [] { return platform::ui::make<KLVWalkthroughViewControllerNavbar>(); },
         lightGrey()},
    };
}

class BarContrastTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::ui::test::pinTestFonts(); }

    // The bar over what shows through it, drawn at one pixel a point.
    platform::ui::Image::Ptr draw(const BarStyle& style, NavigationBar& bar) {
        // The screen is a local that goes when draw returns, while the bar stays with the caller,
        // who draws it a second time with another item.
        auto screen = platform::ui::make<View>();
        screen->setFrame({0, 0, 480, NavigationBar::barHeight});
        screen->setBackgroundColor(style.backdrop);
        bar.setFrame(screen->bounds());
        // shared_from_this works here because the makers hand out bars already owned by a
        // shared_ptr; a bar built on the stack would throw.
        screen->addSubview(bar.shared_from_this());
        screen->layoutIfNeeded();
        bar.layoutIfNeeded();
        // At scale 1 a point is a pixel, which lets expectReadable use label rectangles as picture
        // coordinates. Another scale would need the same factor there.
        return platform::ui::Renderer::snapshot(*screen, 1);
    }

    void expectReadable(const BarStyle& style, const platform::ui::Image& picture, const View& text,
                        const std::string& what) {
        // The bar fills the screen from 0,0, so the label's outermost rectangle is also its place
        // in the picture. The frames come from the layout in draw, which therefore has to run
        // first.
        Rect area = text.convert(text.bounds(), nullptr);
        // The background is sampled one pixel in from the label's top left corner, so a label at
        // 200.5, 12 is sampled at 201, 13. This relies on no letter covering that pixel.
        Color background = colorOf(picture.pixelAt(int(area.minX()) + 1, int(area.minY()) + 1));
        double ratio = platform::ui::contrastRatio(inkIn(picture, area, background), background);
        EXPECT_GE(ratio, 4.5) << style.name << ": " << what;
    }
};

TEST_F(BarContrastTest, EveryBarsButtonsAndTitleReadAtLeastFourAndAHalfToOne) {
    for (const BarStyle& style : barStyles()) {
        auto bar = style.make();
        NavigationItem item;
        item.setTitle("Payment");
        item.setLeftBarButtonItem(std::make_shared<BarButtonItem>(SystemItem::Cancel, nullptr));
        item.setRightBarButtonItem(
            std::make_shared<BarButtonItem>("Next", BarButtonItemStyle::Done, nullptr));
        bar->show(&item, std::nullopt);
        auto picture = draw(style, *bar);
        expectReadable(style, *picture, bar->leftButton()->titleLabel(), "Cancel");
        expectReadable(style, *picture, bar->rightButton()->titleLabel(), "Next");
        expectReadable(style, *picture, bar->titleLabel(), "title");

        NavigationItem pushed;
        bar->show(&pushed, "Back");
        picture = draw(style, *bar);
        expectReadable(style, *picture, bar->backButton()->titleLabel(), "back button");
        // Both items are locals that die before the bar, which was declared ahead of them, so the
        // bar is told to show nothing before they go.
        bar->show(nullptr, std::nullopt);
    }
}
} // namespace
} // namespace payment
