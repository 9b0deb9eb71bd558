// A controller shown as a form sheet, in a real window: on a tablet a centred sheet over a
// dimmed screen that takes no clicks until the sheet goes; on a phone the whole screen.
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Screen {
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Button> button;
    int taps = 0;
};

// A root screen with a button in its top-left corner.
void showRoot(hosttest::KitWindow& kit, Screen& s) {
    s.button = ui::make<ui::Button>(ui::ButtonType::System);
    s.button->setTitle("Behind", ui::ControlState::Normal);
    s.button->setFrame({{20, 20}, {120, 44}});
    s.button->addAction(ui::ControlEvent::TouchUpInside, [&s](ui::Control&) { ++s.taps; });
    s.root = kit.showView(s.button);
}

std::shared_ptr<ui::ViewController> sheet() {
    auto vc = std::make_shared<ui::ViewController>();
    auto label = ui::make<ui::Label>();
    label->setText("Sheet");
    label->setFrame({{20, 20}, {200, 30}});
    vc->view().setBackgroundColor(ui::Color::rgb(0.85, 0.92, 1.0));
    vc->view().addSubview(label);
    vc->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    return vc;
}

ui::Image::Pixel pixel(hosttest::KitWindow& kit, int x, int y) {
    auto image = ui::Image::fromPNG(kit.snapshotPNG());
    return image.ok() ? (*image)->pixelAt(x, y) : ui::Image::Pixel{0, 0, 0, 0};
}

} // namespace

TEST(FormSheetWindow, OnATabletASheetIsCentredOverADimmedScreen) {
    hosttest::KitWindow kit({1024, 768});
    Screen s;
    showRoot(kit, s);
    auto presented = sheet();
    s.root->present(presented, true);
    kit.advance(seconds(0.4));
    EXPECT_EQ(presented->view().frame(), (ui::Rect{242, 74, 540, 620}));
    // White behind, darkened by the shade.
    auto dimmed = pixel(kit, 10, 400);
    EXPECT_NEAR(dimmed.r, 153, 3);
    EXPECT_EQ(dimmed.r, dimmed.b);
    EXPECT_TRUE(ui::test::matchesReference(kit.snapshotPNG(),
                                           "platform/host/tests/references/form-sheet.png"));

    ASSERT_TRUE(kit.clickAt(kit.centreOf(*s.button)));
    EXPECT_EQ(s.taps, 0);

    presented->dismiss(true);
    kit.advance(seconds(0.4));
    EXPECT_FALSE(presented->view().window());
    EXPECT_EQ(pixel(kit, 10, 400).r, 255);
    ASSERT_TRUE(kit.click(*s.button));
    EXPECT_TRUE(kit.runUntil([&] { return s.taps == 1; }));
}

TEST(FormSheetWindow, OnAPhoneASheetTakesTheWholeScreen) {
    hosttest::KitWindow kit({320, 568});
    Screen s;
    showRoot(kit, s);
    auto presented = sheet();
    s.root->present(presented, true);
    kit.advance(seconds(0.4));
    EXPECT_EQ(presented->view().frame(), (ui::Rect{0, 0, 320, 568}));
    auto p = pixel(kit, 300, 550);
    EXPECT_EQ((std::array<int, 3>{p.r, p.g, p.b}), (std::array<int, 3>{217, 235, 255}));
}

// A tablet window made smaller than the sheet: the sheet shrinks to the window instead of
// reaching past its edges, and grows back with it.
TEST(FormSheetWindow, ASheetNeverReachesPastASmallWindow) {
    hosttest::KitWindow kit({1024, 768});
    Screen s;
    showRoot(kit, s);
    auto presented = sheet();
    s.root->present(presented, false);
    kit.advance(seconds(0.4));
    kit.host().setMinimumSize({320, 400});
    struct Case {
        int width, height;
        ui::Rect frame;
    };
    for (const Case& c : {Case{480, 400, {0, 0, 480, 400}}, Case{800, 500, {130, 0, 540, 500}},
                          Case{1024, 768, {242, 74, 540, 620}}}) {
        ASSERT_TRUE(kit.input().resize(c.width, c.height));
        ASSERT_TRUE(kit.runUntil([&] { return kit.window().bounds().width() == c.width; }));
        kit.window().layoutTree();
        EXPECT_EQ(presented->view().frame(), c.frame) << c.width << "x" << c.height;
    }
}
