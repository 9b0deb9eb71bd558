/*
 * Drives a text field through a headless host: a driver taps, types and presses keys, and the
 * tests compare the field's text, its selection and what its delegate was asked. The fixture
 * builds a new host, screen and field for each test, and typing needs a tap first because text
 * goes to the first responder. Delegate ranges count UTF-16 units while selection offsets count
 * UTF-8 bytes, so one position can have two numbers. The word lookup and image placement tests
 * call static functions and need no host.
 */
#include "platform/ui/TextField.h"
#include "platform/ui/Clipboard.h"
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
    // Filled in call order with refused changes included, so back() is the latest request whether
    // or not it took effect.
    std::vector<std::pair<TextRange, std::string>> asked;
    int returns = 0;
    int began = 0;
    int ended = 0;

    bool textFieldShouldChangeCharactersInRange(TextField& f, TextRange r,
                                                const std::string& s) override {
        asked.emplace_back(r, s);
        // Length after the change: the current text, less what is replaced, plus what comes in.
        // With limit 3 and "123" in the field, one more digit gives 3 - 0 + 1 = 4 and is refused.
        // Subtracting first cannot wrap as long as the range lies within the text.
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
    // Built on the host, so it has to stay below it: members are initialised in declaration order.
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
    // Three characters of 1, 3 and 4 UTF-8 bytes, which are 1, 1 and 2 UTF-16 units. The insertion
    // points the delegate sees are therefore 0, 1 and 2, each with length 0 because nothing is
    // replaced.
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
    // Typing counts as delivered even though '4' and '5' are refused; a refusal shows in the text,
    // not in the driver's result.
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
    // A typed newline takes the same path as the Return key, so the delegate is asked a second
    // time and no line break is inserted by this route.
    ASSERT_TRUE(driver.typeText("\n"));
    EXPECT_EQ(delegate->returns, 2);
    EXPECT_EQ(exits, 1);
}

TEST_F(TextFieldFixture, RemovingTheFieldEndsEditing) {
    ASSERT_TRUE(driver.tap(*field));
    // The field is still the first responder here, so removal has to end editing and clear the
    // window's responder; text typed afterwards has no taker.
    field->removeFromSuperview();
    EXPECT_EQ(delegate->ended, 1);
    EXPECT_EQ(host.window().firstResponder(), nullptr);
    EXPECT_FALSE(driver.typeText("x"));
}

TEST_F(TextFieldFixture, KeyNobodyTakesComesBackToTheHost) {
    ASSERT_TRUE(driver.tap(*field));
    // Sent straight to the window, whose result tells the host whether the key was used. False is
    // expected although the field has focus.
    EXPECT_FALSE(host.window().sendKey(Key::Tab));
}

TEST_F(TextFieldFixture, KeysWithoutAFirstResponderAreLeftToTheHost) {
    EXPECT_FALSE(host.window().sendText("x"));
    EXPECT_FALSE(host.window().sendKey(Key::Return));
}

// Keys after typing "one two€three", with what the field then holds and selects (bytes).
TEST_F(TextFieldFixture, CaretAndSelectionKeysEditWhereTheCaretIs) {
    // Byte offsets into the UTF-8 text. They are equal when nothing is selected, and the caret
    // lies before the anchor after selecting backwards.
    struct Ends {
        size_t anchor;
        size_t caret;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::string typed;
        std::string text;
        Ends expected;
    };
    const std::string start = "one two\xE2\x82\xACthree";
    // The start text is 7 + 3 + 5 = 15 bytes, with the caret at 15 after typing. Six Lefts cross
    // the five letters of "three" to 10 and then the three-byte euro sign to 7, so typing "|"
    // leaves the caret at 8. Two SelectLefts reach 13, where Backspace leaves it.
    for (const Case& c : std::vector<Case>{
             {"Home types at the start", {Key::Home}, "X", "X" + start, {1, 1}},
             {"Left steps over a whole euro sign",
              {Key::End, Key::Left, Key::Left, Key::Left, Key::Left, Key::Left, Key::Left},
              "|",
              "one two|\xE2\x82\xACthree",
              {8, 8}},
             {"Delete deletes forward",
              {Key::Home, Key::Delete, Key::Delete},
              "",
              "e two\xE2\x82\xACthree",
              {0, 0}},
             {"Shift extends and typing replaces the selection",
              {Key::Home, Key::SelectRight, Key::SelectRight, Key::SelectRight},
              "1",
              "1 two\xE2\x82\xACthree",
              {1, 1}},
             {"Select all then Delete empties", {Key::SelectAll, Key::Delete}, "", "", {0, 0}},
             {"Shift+Home selects back to the start",
              {Key::Left, Key::SelectHome},
              "",
              start,
              {start.size() - 1, 0}},
             {"Backspace takes the selection",
              {Key::SelectLeft, Key::SelectLeft, Key::Backspace},
              "",
              "one two\xE2\x82\xACthr",
              {start.size() - 2, start.size() - 2}},
         }) {
        SCOPED_TRACE(c.name);
        // The cases share one field, so each starts from empty text; typing the start text then
        // leaves the caret at its end, which the Left cases count from.
        field->setText("");
        ASSERT_TRUE(driver.tap(*field));
        ASSERT_TRUE(driver.typeText(start));
        for (Key k : c.keys) {
            ASSERT_TRUE(driver.pressKey(k));
        }
        if (!c.typed.empty()) {
            ASSERT_TRUE(driver.typeText(c.typed));
        }
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->selection().anchor(), c.expected.anchor);
        EXPECT_EQ(field->selection().caret(), c.expected.caret);
    }
}

TEST_F(TextFieldFixture, TheDelegateSeesEditsInTheMiddleAsUtf16Ranges) {
    ASSERT_TRUE(driver.tap(*field));
    // The literal is split because a hex escape takes every hex digit after it, and 'b' and 'c'
    // would be read as part of the last byte.
    ASSERT_TRUE(driver.typeText("a\xF0\x9F\x98\x80"
                                "bc"));
    ASSERT_TRUE(driver.pressKey(Key::Left));
    ASSERT_TRUE(driver.pressKey(Key::Left));
    // In UTF-16 units the emoji covers 1 and 2, and the caret stands at 3 before 'b'. Backspace
    // removes {1, 2} and leaves the caret at 1, so Delete then asks for 'b' as {1, 1}.
    ASSERT_TRUE(driver.pressKey(Key::Backspace));
    EXPECT_EQ(delegate->asked.back().first, (TextRange{1, 2})) << "the emoji goes as one";
    ASSERT_TRUE(driver.pressKey(Key::Delete));
    EXPECT_EQ(delegate->asked.back().first, (TextRange{1, 1}));
    EXPECT_EQ(field->text(), "ac");
}

TEST(TextSelectionWords, AWordIsItsLettersAndDigits) {
    const std::string text = "port TCP:192.168.1.5 caf\xC3\xA9";
    auto word = [&](size_t at) {
        TextSelection w = TextSelection::wordAt(text, at);
        return text.substr(w.start(), w.length());
    };
    EXPECT_EQ(word(0), "port");
    EXPECT_EQ(word(6), "TCP");
    EXPECT_EQ(word(8), ":");
    EXPECT_EQ(word(10), "192");
    // This offset is the second byte of the two-byte last letter, so the lookup must not split a
    // character. The offset one past the end still gives the word before it.
    EXPECT_EQ(word(text.size() - 1), "caf\xC3\xA9");
    EXPECT_EQ(word(text.size()), "caf\xC3\xA9");
}

TEST_F(TextFieldFixture, ClipboardCopiesCutsAndPastesButNeverFromASecureField) {
    ASSERT_TRUE(driver.tap(*field));
    ASSERT_TRUE(driver.typeText("secret words"));
    ASSERT_TRUE(driver.pressKey(Key::SelectAll));
    ASSERT_TRUE(driver.pressKey(Key::Cut));
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(driver.pressKey(Key::Paste));
    ASSERT_TRUE(driver.pressKey(Key::Paste));
    EXPECT_EQ(field->text(), "secret wordssecret words");
    ASSERT_TRUE(driver.pressKey(Key::SelectHome));
    ASSERT_TRUE(driver.pressKey(Key::Copy));

    // Replaces what the Copy above stored, so that a copy or cut from the secure field would show
    // up as a changed clipboard.
    Clipboard::shared().setText("left alone");
    field->setSecureTextEntry(true);
    // The keys are still accepted in secure mode; they just have no effect on the text or the
    // clipboard.
    for (Key k : {Key::SelectAll, Key::Copy, Key::Cut, Key::End, Key::Paste}) {
        ASSERT_TRUE(driver.pressKey(k));
    }
    EXPECT_EQ(field->text(), "secret wordssecret words") << "no cut, no paste";
    std::optional<std::string> held;
    Clipboard::shared().readText([&](std::optional<std::string> t) { held = std::move(t); });
    EXPECT_EQ(held, "left alone") << "nothing copied from a secure field";
}

TEST(ImageViewPlacement, ContentModes) {
    struct Case {
        ContentMode mode;
        Rect expected;
    };
    Size image{20, 10};
    Rect box{0, 0, 40, 40};
    // Fit uses the smaller scale, min(40/20, 40/10) = 2, giving 40x20 with a top gap of (40 - 20)
    // / 2 = 10. Fill uses the larger, 4, giving 80x40 that starts at (40 - 80) / 2 = -20. Center
    // keeps 20x10 and only shifts it.
    for (const Case& c : {Case{ContentMode::ScaleToFill, {0, 0, 40, 40}},
                          Case{ContentMode::ScaleAspectFit, {0, 10, 40, 20}},
                          Case{ContentMode::ScaleAspectFill, {-20, 0, 80, 40}},
                          Case{ContentMode::Center, {10, 15, 20, 10}}}) {
        EXPECT_EQ(ImageView::placement(image, box, c.mode), c.expected) << static_cast<int>(c.mode);
    }
}

} // namespace
} // namespace platform::ui
