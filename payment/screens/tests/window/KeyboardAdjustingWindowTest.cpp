// A form screen above the soft keyboard, in a real window: clicking its text field brings the
// profile's keyboard up, the screen makes room and scrolls the field into sight, and Return
// (which ends the typing) puts everything back.
#include "payment/screens/KLVKeyboardAdjustingVC.h"
#include "platform/foundation/Device.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;

// A minimal form with one field inside a scroll view. Both are public so that the test can click
// the one and measure the other.
class FieldScreen : public KLVKeyboardAdjustingVC {
public:
    explicit FieldScreen(double fieldY) : fieldY_(fieldY) {}
    void viewDidLoad() override {
        KLVKeyboardAdjustingVC::viewDidLoad();
        scroll->setFrame(view().bounds());
        // The content is as large as the view, so there is nothing to scroll until the base class
        // makes room for the keyboard.
        scroll->setContentSize(view().bounds().size);
        view().addSubview(scroll);
        field->setFrame({20, fieldY_, 200, 40});
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        // Giving up the focus on Return is what takes the keyboard down in the second half of the
        // test.
        field->addAction(ui::ControlEvent::EditingDidEndOnExit,
                         [](ui::Control& c) { c.resignFirstResponder(); });
        scroll->addSubview(field);
        setScrollView(scroll);
    }
    ui::View* viewToFocus() override { return field.get(); }

    std::shared_ptr<ui::ScrollView> scroll = ui::make<ui::ScrollView>();
    std::shared_ptr<ui::TextField> field = ui::make<ui::TextField>();

private:
    double fieldY_;
};

// Works on a copy and changes the size alone, so a phone turned on its side keeps the other traits
// of its profile.
ui::DeviceProfile sized(ui::DeviceProfile profile, ui::Size size) {
    profile.screenSize = size;
    return profile;
}

// The profile and fieldY set the scene; keyboardHeight and spacing are the results expected for
// that profile.
struct Case {
    const char* name;
    ui::DeviceProfile profile;
    double fieldY;
    double keyboardHeight;
    double spacing;
};

class KeyboardAdjustingWindow : public ::testing::TestWithParam<Case> {};

TEST_P(KeyboardAdjustingWindow, ClickingTheFieldMakesRoomAndReturnRestores) {
    const Case& c = GetParam();
    ui::Size size = c.profile.screenSize;
    platform::Device::current().setScreenSize(size.width, size.height);
    platform::hosttest::KitWindow kit(size);
    kit.window().setProfile(c.profile);
    auto screen = std::make_shared<FieldScreen>(c.fieldY);
    kit.setRootViewController(screen);
    // An inset of 5 rather than 0, so the end of the test can tell a restored value from one
    // simply reset.
    screen->scroll->setContentInset({0, 0, 5, 0});
    kit.settle();

    std::vector<std::pair<std::string, ui::Rect>> heard;
    auto& centre = platform::NotificationCenter::defaultCenter();
    std::vector<platform::NotificationCenter::ObserverId> ids;
    for (const char* name : {keyboardWillShowNotification, keyboardDidShowNotification,
                             keyboardWillHideNotification}) {
        // The name is captured by value, as the loop variable changes; the list is captured by
        // reference, so the observers must be gone before it is.
        ids.push_back(centre.addObserver(name, [&heard, name](const platform::Notification& n) {
            auto frame = n.userInfo.find(keyboardFrameEndUserInfoKey);
            heard.emplace_back(name, std::any_cast<ui::Rect>(frame->second));
        }));
    }

    ASSERT_TRUE(kit.click(*screen->field));
    ASSERT_TRUE(kit.runUntil([&] { return screen->adjustedKeyboardIsVisible(); }));
    // The keyboard fills the bottom edge: in phoneLandscape it starts at 320 - 162 = 158.
    const ui::Rect keyboard{0, size.height - c.keyboardHeight, size.width, c.keyboardHeight};
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, keyboardWillShowNotification);
    EXPECT_EQ(heard[1].first, keyboardDidShowNotification);
    EXPECT_EQ(heard[1].second, keyboard);
    EXPECT_EQ(screen->scroll->contentInset().bottom, c.keyboardHeight);
    // The content now ends just below the field: 220 + 40 + 8 = 268 in phoneLandscape, 600 + 40 +
    // 24 = 664 in tabletLandscape.
    EXPECT_EQ(screen->scroll->contentSize().height, c.fieldY + 40 + c.spacing);
    kit.advance(platform::seconds(0.5));
    // The field and its spacing below stand clear of the keyboard.
    ui::Rect field = screen->field->convert(screen->field->bounds(), nullptr);
    // In phoneLandscape the field ends at 260 in the form, yet with its spacing it must end by
    // 158.5 in the window, so the form has to scroll up by about 110.
    EXPECT_LE(field.maxY() + c.spacing, keyboard.y() + 0.5);
    EXPECT_GT(screen->scroll->contentOffset().y, 0);

    ASSERT_TRUE(kit.key("Return"));
    ASSERT_TRUE(kit.runUntil([&] { return !screen->adjustedKeyboardIsVisible(); }));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2].first, keyboardWillHideNotification);
    // The end frame of a hiding keyboard starts at the screen's lower edge, which is just out of
    // sight.
    EXPECT_EQ(heard[2].second.y(), size.height);
    EXPECT_EQ(screen->scroll->contentInset().bottom, 5);
    EXPECT_EQ(screen->scroll->contentOffset().y, 0);
    EXPECT_FALSE(kit.window().isSoftKeyboardShown());

    for (auto id : ids)
        centre.removeObserver(id);
    platform::Device::current().setScreenSize(1024, 768);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, KeyboardAdjustingWindow,
    ::testing::Values(
        Case{"phone", ui::DeviceProfile::phone568(), 400, 216, 8},
        Case{"phoneLandscape", sized(ui::DeviceProfile::phone568(), {568, 320}), 220, 162, 8},
        Case{"tabletLandscape", sized(ui::DeviceProfile::tablet(), {1024, 768}), 600, 352, 24}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace payment
