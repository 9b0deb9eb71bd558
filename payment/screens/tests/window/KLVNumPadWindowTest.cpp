// The till keypad in a real window: every key clicked through the X server sends its string
// or call to the delegate; the keys switched off at zero take no clicks.
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/screens/KLVNumPad.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

// Flattens the three delegate calls into one ordered list, so a single comparison checks which
// call came, with what string, and how often. The two calls without a string are stored under
// words that no key sends as its own.
class Recorder : public KLVNumPadDelegate {
public:
    std::vector<std::string> calls;
    void numPadDidTapString(KLVNumPad&, const std::string& s) override { calls.push_back(s); }
    void numPadDidTapClearAll(KLVNumPad&) override { calls.push_back("clear all"); }
    void numPadDidTapReturn(KLVNumPad&) override { calls.push_back("return"); }
};

class KLVNumPadWindow : public ::testing::Test {
protected:
    // Moves the pad to the window's origin at its own size and hands the same pad back. Pads shown
    // one after the other in a test share the one recorder.
    std::shared_ptr<KLVNumPad> show(std::shared_ptr<KLVNumPad> pad) {
        EXPECT_TRUE(pad);
        pad->setFrame({{0, 0}, pad->frame().size});
        pad->setDelegate(recorder);
        kit.showView(pad);
        kit.settle();
        return pad;
    }
    // Clicks the key and answers what the delegate heard.
    std::vector<std::string> click(KLVNumPad& pad, int tag) {
        // Emptied first, so the answer covers this click alone. A missing key is reported with
        // EXPECT and skipped, because the ASSERT macros cannot be used in a function that returns
        // a value.
        recorder->calls.clear();
        auto* key = pad.viewWithTag(tag);
        EXPECT_TRUE(key) << tag;
        if (key) {
            EXPECT_TRUE(kit.click(*key));
            kit.settle();
        }
        return recorder->calls;
    }

    platform::hosttest::KitWindow kit{{400, 300}};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

using Calls = std::vector<std::string>;

TEST_F(KLVNumPadWindow, EveryKeySendsItsTap) {
    struct Case {
        int tag;
        Calls heard;
    };
    // The layouts number their keys differently: "00" has tag 103 here but 102 on the pad without
    // a return key. Tags 1 to 9 send their own digit.
    std::vector<Case> withReturn = {
        {101, {"0"}}, {103, {"00"}}, {201, {"return"}}, {202, {"clear all"}}};
    for (int d = 1; d <= 9; ++d) {
        withReturn.push_back({d, {std::to_string(d)}});
    }
    auto pad = show(KLVNumPad::numPadWithReturnKey());
    for (const Case& c : withReturn) {
        EXPECT_EQ(click(*pad, c.tag), c.heard) << c.tag;
    }
    // The last click was key 9, so the list still holds "9" and has to be emptied before silence
    // can be checked.
    recorder->calls.clear();
    auto stranger = platform::ui::make<platform::ui::View>();
    // These tags lie just outside the ones in use, such as 10 after the digits and 200 before the
    // return key. The handler is called directly with a view that is not a key, and must ignore
    // it.
    for (int tag : {10, 0, 104, 200}) {
        stranger->setTag(tag);
        pad->keyboardButtonPressed(*stranger);
    }
    EXPECT_TRUE(recorder->calls.empty());

    auto plain = show(KLVNumPad::numPad());
    EXPECT_EQ(click(*plain, 102), Calls{"00"});
    EXPECT_EQ(click(*plain, 101), Calls{"0"});
}

TEST_F(KLVNumPadWindow, NonZeroKeysSwitchExactlyTheirCollection) {
    auto pad = show(KLVNumPad::numPadWithReturnKey());
    // The pad itself names the keys it switches. An empty collection would make the loop below
    // pass without proving much, and would leave begin() with nothing to point at.
    ASSERT_FALSE(pad->keysDisabledForZero().empty());
    std::set<const platform::ui::View*> switched;
    for (const auto& key : pad->keysDisabledForZero()) {
        switched.insert(key.get());
    }
    pad->setNonZeroKeysEnabled(false);
    for (int tag : {1, 2, 3, 4, 5, 6, 7, 8, 9, 101, 103, 201, 202}) {
        auto* key = dynamic_cast<platform::ui::Control*>(pad->viewWithTag(tag));
        ASSERT_TRUE(key);
        // Checks both directions: a listed key that stays enabled fails, and so does an unlisted
        // one that goes off.
        EXPECT_EQ(key->isEnabled(), !switched.count(key)) << tag;
    }
    const int off = (*pad->keysDisabledForZero().begin())->tag();
    EXPECT_EQ(click(*pad, off), Calls{});
    pad->setNonZeroKeysEnabled(true);
    // Counts the calls instead of comparing the string, since the key tested is whichever comes
    // first in the collection.
    EXPECT_EQ(click(*pad, off).size(), 1u);
}

TEST_F(KLVNumPadWindow, ReturnKeyLookAndTheLayoutWithoutIt) {
    auto pad = show(KLVNumPad::numPadWithReturnKey());
    auto key = pad->keyReturn();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->tag(), 201);
    EXPECT_TRUE(pad->returnKeyEnabled());
    // The return key is styled apart from the digits: 8 here, against 7 for key 5 below.
    EXPECT_EQ(key->style(), 8u);
    auto image = kelvoSharedImageNamed(KLVNumPad::kReturnImageName);
    ASSERT_TRUE(image);
    EXPECT_EQ(key->image(platform::ui::ControlState::Normal), image);
    EXPECT_EQ(dynamic_cast<KLVButton*>(pad->viewWithTag(5))->style(), 7u);
    pad->setReturnKeyEnabled(false);
    EXPECT_FALSE(pad->returnKeyEnabled());
    EXPECT_EQ(click(*pad, 201), Calls{});
    pad->setReturnKeyAccessibilityLabel("Done");
    EXPECT_EQ(pad->returnKeyAccessibilityLabel(), "Done");

    auto plain = show(KLVNumPad::numPad());
    EXPECT_FALSE(plain->keyReturn());
    // On the pad without a return key both setters must have no effect: enabled still reads false
    // and the label stays empty.
    plain->setReturnKeyEnabled(true);
    plain->setReturnKeyAccessibilityLabel("Done");
    EXPECT_FALSE(plain->returnKeyEnabled());
    EXPECT_EQ(plain->returnKeyAccessibilityLabel(), std::nullopt);
}

TEST_F(KLVNumPadWindow, BothLayoutsMatchTheirReferences) {
    auto pad = show(KLVNumPad::numPadWithReturnKey());
    EXPECT_TRUE(platform::ui::test::matchesReference(
        kit.snapshotPNG(*pad), "payment/screens/tests/references/numpad-with-return-key.png"));
    auto plain = show(KLVNumPad::numPad());
    EXPECT_TRUE(platform::ui::test::matchesReference(
        kit.snapshotPNG(*plain), "payment/screens/tests/references/numpad.png"));
}

} // namespace
} // namespace payment
