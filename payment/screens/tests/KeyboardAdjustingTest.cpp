/*
 * Drives a keyboard-aware form through show and hide notifications and checks the bottom inset of
 * its scroll view after each one. FormScreen supplies the scroll view and the field to keep
 * visible, post sends the notifications through the default center, and a table of cases runs each
 * device profile in a fresh headless host. The screen size belongs to the shared current device,
 * so it is set before each host is built and put back after the last case.
 */
#include "payment/screens/KLVKeyboardAdjustingVC.h"
#include "platform/foundation/Device.h"
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::Rect;

class FormScreen : public KLVKeyboardAdjustingVC {
public:
    void viewDidLoad() override {
        KLVKeyboardAdjustingVC::viewDidLoad();
        scroll->setFrame(view().bounds());
        view().addSubview(scroll);
        scroll->addSubview(field);
        // The base class adjusts the scroll view it is handed here, while the field inside it is
        // placed in the scroll view's own coordinates.
        setScrollView(scroll);
    }
    platform::ui::View* viewToFocus() override { return field.get(); }

    std::shared_ptr<platform::ui::ScrollView> scroll =
        platform::ui::make<platform::ui::ScrollView>();
    std::shared_ptr<platform::ui::View> field = platform::ui::make<platform::ui::View>();
};

void post(const char* name, const Rect& keyboard) {
    platform::NotificationCenter::defaultCenter().post(
        {name, nullptr, {{keyboardFrameEndUserInfoKey, keyboard}}});
}

// A phone adjusts on will-show, a pad only on did-show; a second show changes nothing and the
// hide restores what was there before.
TEST(KeyboardAdjustingTest, PhoneAndPadCycles) {
    struct Case {
        platform::ui::DeviceProfile profile;
        double fieldY;
        bool padCycle;
        double adjustedBottom;
    };
    const auto phone = platform::ui::DeviceProfile::phone568();
    const auto pad = platform::ui::DeviceProfile::tablet();
    for (const Case& c :
         {Case{phone, 400, false, 216}, Case{phone, 100, false, 0}, Case{pad, 900, true, 264}}) {
        platform::Device::current().setScreenSize(c.profile.screenSize.width,
                                                  c.profile.screenSize.height);
        platform::ui::HeadlessHost host(c.profile);
        auto vc = std::make_shared<FormScreen>();
        host.setRootViewController(vc);
        vc->field->setFrame({20, c.fieldY, 200, 40});
        // Starting from 5 instead of 0 shows whether the hide restores the earlier inset or merely
        // clears it.
        vc->scroll->setContentInset({0, 0, 5, 0});
        const auto size = c.profile.screenSize;
        const Rect keyboard{0, size.height - c.profile.keyboardHeight, size.width,
                            c.profile.keyboardHeight};
        std::string label = std::to_string(c.fieldY);

        post(keyboardWillShowNotification, keyboard);
        EXPECT_EQ(vc->adjustedKeyboardIsVisible(), !c.padCycle) << label;
        // The field at 400 expects max(5, 216) = 216. The one at 100 expects max(5, 0) = 5, so its
        // inset stays as it was although the keyboard counts as visible.
        EXPECT_EQ(vc->scroll->contentInset().bottom,
                  c.padCycle ? 5 : std::max(5.0, c.adjustedBottom))
            << label;
        post(keyboardDidShowNotification, keyboard);
        // Both kinds of device have adjusted by now, so this repeat must leave 216 at 216 and must
        // not take the raised inset for the original one.
        post(keyboardWillShowNotification, keyboard);
        EXPECT_TRUE(vc->adjustedKeyboardIsVisible()) << label;
        EXPECT_EQ(vc->scroll->contentInset().bottom, std::max(5.0, c.adjustedBottom)) << label;

        post(keyboardWillHideNotification, keyboard);
        EXPECT_FALSE(vc->adjustedKeyboardIsVisible()) << label;
        EXPECT_EQ(vc->scroll->contentInset().bottom, 5) << label;
        EXPECT_EQ(vc->scroll->contentOffset().y, 0) << label;
    }
    platform::Device::current().setScreenSize(1024, 768);
}

} // namespace
} // namespace payment
