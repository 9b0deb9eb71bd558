#include "platform/ui/TextField.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
namespace {

using test::Driver;

// Allows at most `limit` UTF-16 units and records what it was asked.
class LimitingDelegate : public TextFieldDelegate {
public:
    size_t limit = 100;
    bool allowReturn = true;
    std::vector<std::pair<TextRange, std::string>> asked;
    int returns = 0;
    int began = 0;
    int ended = 0;

    bool textFieldShouldChangeCharactersInRange(TextField& f, TextRange r,
                                                const std::string& s) override {
        asked.emplace_back(r, s);
        return TextField::utf16Length(f.text()) - r.length + TextField::utf16Length(s) <= limit;
    }
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return allowReturn;
    }
    void textFieldDidBeginEditing(TextField&) override { ++began; }
    void textFieldDidEndEditing(TextField&) override { ++ended; }
};

struct TextFieldFixture : ::testing::Test {
    std::shared_ptr<LimitingDelegate> delegate = std::make_shared<LimitingDelegate>();
    HeadlessHost host;
    Driver driver{host};
    ViewController::Ptr screen = std::make_shared<ViewController>();
    std::shared_ptr<TextField> field = make<TextField>(Rect{20, 100, 280, 30});

    void SetUp() override {
        host.setRootViewController(screen);
        field->setDelegate(delegate);
        screen->view().addSubview(field);
    }
};

TEST_F(TextFieldFixture, TapMakesItTheFirstResponderAndTypingAsksPerCharacter) {
    ASSERT_TRUE(driver.tap(*field));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(delegate->began, 1);
    ASSERT_TRUE(driver.typeText("a\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_EQ(field->text(), "a\xE2\x82\xAC\xF0\x9F\x98\x80");
    ASSERT_EQ(delegate->asked.size(), 3u);
    EXPECT_EQ(delegate->asked[1].first, (TextRange{1, 0}));
    EXPECT_EQ(delegate->asked[2].first, (TextRange{2, 0}));
    ASSERT_TRUE(driver.pressKey(Key::Backspace));
    // The emoji is two UTF-16 units and goes as one.
    EXPECT_EQ(delegate->asked.back().first, (TextRange{2, 2}));
    EXPECT_EQ(field->text(), "a\xE2\x82\xAC");
}

TEST_F(TextFieldFixture, RefusedChangeLeavesTheText) {
    delegate->limit = 3;
    ASSERT_TRUE(driver.tap(*field));
    ASSERT_TRUE(driver.typeText("12345"));
    EXPECT_EQ(field->text(), "123");
}

TEST_F(TextFieldFixture, ReturnAsksTheDelegateAndEndsOnExitOnlyWhenAllowed) {
    int exits = 0;
    field->addAction(ControlEvent::EditingDidEndOnExit, [&](Control&) { ++exits; });
    ASSERT_TRUE(driver.tap(*field));
    delegate->allowReturn = false;
    ASSERT_TRUE(driver.pressKey(Key::Return));
    EXPECT_EQ(exits, 0);
    delegate->allowReturn = true;
    ASSERT_TRUE(driver.typeText("\n"));
    EXPECT_EQ(delegate->returns, 2);
    EXPECT_EQ(exits, 1);
}

TEST_F(TextFieldFixture, RemovingTheFieldEndsEditing) {
    ASSERT_TRUE(driver.tap(*field));
    field->removeFromSuperview();
    EXPECT_EQ(delegate->ended, 1);
    EXPECT_EQ(host.window().firstResponder(), nullptr);
    EXPECT_FALSE(driver.typeText("x"));
}

TEST_F(TextFieldFixture, KeyNobodyTakesComesBackToTheHost) {
    ASSERT_TRUE(driver.tap(*field));
    EXPECT_FALSE(host.window().sendKey(Key::Tab));
}

TEST_F(TextFieldFixture, KeysWithoutAFirstResponderAreLeftToTheHost) {
    EXPECT_FALSE(host.window().sendText("x"));
    EXPECT_FALSE(host.window().sendKey(Key::Return));
}

TEST(ImageViewPlacement, ContentModes) {
    struct Case {
        ContentMode mode;
        Rect expected;
    };
    Size image{20, 10};
    Rect box{0, 0, 40, 40};
    for (const Case& c : {Case{ContentMode::ScaleToFill, {0, 0, 40, 40}},
                          Case{ContentMode::ScaleAspectFit, {0, 10, 40, 20}},
                          Case{ContentMode::ScaleAspectFill, {-20, 0, 80, 40}},
                          Case{ContentMode::Center, {10, 15, 20, 10}}}) {
        EXPECT_EQ(ImageView::placement(image, box, c.mode), c.expected) << static_cast<int>(c.mode);
    }
}

} // namespace
} // namespace platform::ui
