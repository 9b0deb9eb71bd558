/*
 * Checks when the on-screen keyboard comes and goes as text fields gain and lose focus, and which
 * frames it announces. Each test builds a host for a device profile, puts the fields on it and
 * then starts listening, so setting up the screen leaves nothing in the record. Focus changes make
 * the window post to the shared notification centre, where the listener gathers names and end
 * frames for comparison. The clock is never advanced: the will and did notifications have both
 * arrived by the time the checks run.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

// Records the keyboard notifications the window posts, with their end frames.
class Heard {
public:
    Heard() {
        for (const char* name : {keyboardWillShowNotification, keyboardDidShowNotification,
                                 keyboardWillHideNotification, keyboardDidHideNotification}) {
            ids_.push_back(NotificationCenter::defaultCenter().addObserver(
                name, [this, name](const Notification& n) {
                    auto frame = n.userInfo.find(keyboardFrameEndUserInfoKey);
                    names.emplace_back(name);
                    frames.push_back(std::any_cast<Rect>(frame->second));
                }));
        }
    }
    // The default centre outlives the test, so an observer left behind would be called with a
    // destroyed object when the next test shows a keyboard.
    ~Heard() {
        for (auto id : ids_) {
            NotificationCenter::defaultCenter().removeObserver(id);
        }
    }
    std::vector<std::string> names;
    std::vector<Rect> frames;

private:
    std::vector<NotificationCenter::ObserverId> ids_;
};

struct Fields {
    std::shared_ptr<TextField> first = make<TextField>();
    std::shared_ptr<TextField> second = make<TextField>();
    std::shared_ptr<TextField> keypad = make<TextField>();

    explicit Fields(HeadlessHost& host) {
        auto root = std::make_shared<ViewController>();
        host.setRootViewController(root);
        first->setFrame({10, 10, 100, 30});
        second->setFrame({10, 50, 100, 30});
        keypad->setFrame({10, 90, 100, 30});
        auto pad = make<View>();
        // Only the height of 100 is given; the window supplies the width, as the 320 wide frame
        // expected further down shows.
        pad->setFrame({0, 0, 0, 100});
        keypad->setInputView(pad);
        for (auto& f : {first, second, keypad}) {
            root->view().addSubview(f);
        }
    }
};

// Compared as a whole list, so an extra, missing or swapped notification fails the test.
const std::vector<std::string> showHide = {
    keyboardWillShowNotification, keyboardDidShowNotification, keyboardWillHideNotification,
    keyboardDidHideNotification};

// Its height follows the profile and the window's orientation; the hide's end frame lies just
// below the window.
TEST(SoftKeyboard, ComesUpForATextFieldWithTheProfilesHeight) {
    struct Case {
        DeviceProfile profile;
        Size size;
        double height;
    };
    for (const Case& c : {Case{DeviceProfile::phone568(), {320, 568}, 216},
                          Case{DeviceProfile::phone568(), {568, 320}, 162},
                          Case{DeviceProfile::tablet(), {768, 1024}, 264},
                          Case{DeviceProfile::tablet(), {1024, 768}, 352}}) {
        // The profile is copied and its screen size replaced, so one device can be tried upright
        // and on its side; the new host then takes its window from it.
        DeviceProfile profile = c.profile;
        profile.screenSize = c.size;
        HeadlessHost host(profile);
        Fields fields(host);
        Heard heard;
        ASSERT_TRUE(fields.first->becomeFirstResponder());
        ASSERT_TRUE(fields.first->resignFirstResponder());
        EXPECT_EQ(heard.names, showHide) << c.height;
        ASSERT_EQ(heard.frames.size(), 4u);
        // For the upright phone this is y 568 - 216 = 352, with height 216. Moved down by its own
        // height, the hide frame starts at 568, the window's bottom edge.
        Rect up{0, c.size.height - c.height, c.size.width, c.height};
        EXPECT_EQ(heard.frames[0], up);
        EXPECT_EQ(heard.frames[1], up);
        EXPECT_EQ(heard.frames[2], up.offsetBy(0, c.height));
    }
}

// Moving from field to field keeps the keyboard up; a field with its own keypad puts the keypad
// in its place.
TEST(SoftKeyboard, StaysUpBetweenFieldsAndGivesWayToAKeypad) {
    HeadlessHost host(DeviceProfile::phone568());
    Fields fields(host);
    Heard heard;
    ASSERT_TRUE(fields.first->becomeFirstResponder());
    ASSERT_TRUE(fields.second->becomeFirstResponder());
    // Still the two notifications from the first field: passing focus to the second posts nothing.
    EXPECT_EQ(heard.names.size(), 2u);
    EXPECT_TRUE(host.window().isSoftKeyboardShown());

    ASSERT_TRUE(fields.keypad->becomeFirstResponder());
    EXPECT_FALSE(host.window().isSoftKeyboardShown());
    // The keypad adds four: will and did hide for the keyboard at 2 and 3, then will and did show
    // at 4 and 5. Its frame starts at 568 - 100 = 468. Although a show is announced,
    // isSoftKeyboardShown is false because it speaks for the system keyboard alone.
    ASSERT_EQ(heard.names.size(), 6u);
    EXPECT_EQ(heard.names[2], keyboardWillHideNotification);
    EXPECT_EQ(heard.names[4], keyboardWillShowNotification);
    EXPECT_EQ(heard.frames[4], (Rect{0, 468, 320, 100}));
}

// Focus still works in a desktop window; it simply posts no keyboard notifications.
TEST(SoftKeyboard, ADesktopWindowHasNone) {
    HeadlessHost desktop(DeviceProfile::window({800, 600}));
    Fields plain(desktop);
    Heard none;
    ASSERT_TRUE(plain.first->becomeFirstResponder());
    ASSERT_TRUE(plain.first->resignFirstResponder());
    EXPECT_TRUE(none.names.empty());
}

} // namespace
} // namespace platform::ui
