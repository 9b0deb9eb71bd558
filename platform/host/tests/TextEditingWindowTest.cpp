// Editing a text field with a desktop's keys and mouse, through the X server: the caret keys,
// Shift to select, a double-click on a word, Ctrl+A, Delete, the desktop clipboard, which a
// secure field neither fills nor takes from, and the clear button.
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Answers the field's question whether it may clear with what the test has set, and counts how
// often it was asked.
class AnsweredClears : public ui::TextFieldDelegate {
public:
    bool answer = true;
    int asked = 0;
    bool textFieldShouldClear(ui::TextField&) override {
        ++asked;
        return answer;
    }
};

class TextEditingWindowTest : public ::testing::Test {
protected:
    TextEditingWindowTest() {
        form = ui::make<ui::View>();
        form->setFrame({{0, 0}, {400, 300}});
        // Goes through pointers to the two members, so the assignment fills `name` and `password`
        // themselves. The name is placed at y 40 and the password at y 100.
        for (auto* field : {&name, &password}) {
            *field = ui::make<ui::TextField>(ui::Rect{20, field == &name ? 40.0 : 100.0, 360, 36});
            form->addSubview(*field);
        }
        password->setSecureTextEntry(true);
        kit.showView(form);
    }

    // Where the caret goes to put it after `prefix` of the field's text.
    ui::Point after(ui::TextField& field, const std::string& prefix) {
        // The prefix is measured in the field's own font, so the point follows the text as drawn.
        // It is then converted to window coordinates, which is what the clicks take.
        double x = field.font().measureText(prefix).width;
        return field.convert(ui::Point{6 + x, field.bounds().midY()}, nullptr);
    }

    std::optional<std::string> clipboardText() {
        std::optional<std::string> text;
        // Kept apart from the text because none is also a valid answer: waiting for a text would
        // not end early on an empty clipboard. The loop has to run for an answer that comes later
        // than the call.
        bool read = false;
        ui::Clipboard::shared().readText([&](std::optional<std::string> t) {
            text = std::move(t);
            read = true;
        });
        kit.runUntil([&] { return read; });
        return text;
    }

    // Declared first, so the window exists before the constructor shows the form in it, and goes
    // only after the fixture has let go of its views.
    hosttest::KitWindow kit{{400, 300}};
    ui::View::Ptr form;
    std::shared_ptr<ui::TextField> name;
    std::shared_ptr<ui::TextField> password;
};

TEST_F(TextEditingWindowTest, CaretKeysShiftSelectionDeleteAndSelectAll) {
    name->setText("TCP:192.168.1.5");
    ASSERT_TRUE(kit.click(*name));
    // Home puts the caret before the text, and the four Deletes take away "TCP:".
    ASSERT_TRUE(kit.key("Home Delete Delete Delete Delete"));
    EXPECT_EQ(name->text(), "192.168.1.5");
    // The two shifted steps select ".5", which BackSpace removes as one selection.
    ASSERT_TRUE(kit.key("End shift+Left shift+Left BackSpace"));
    EXPECT_EQ(name->text(), "192.168.1");
    // Two steps left from the end of "192.168.1" put the caret before the last dot, so the 0 lands
    // after "168".
    ASSERT_TRUE(kit.key("Left Left"));
    ASSERT_TRUE(kit.type("0"));
    EXPECT_EQ(name->text(), "192.1680.1");
    // Selects from the caret back to the start, "192.1680", and typing replaces it while ".1"
    // stays.
    ASSERT_TRUE(kit.key("shift+Home"));
    ASSERT_TRUE(kit.type("BT:"));
    EXPECT_EQ(name->text(), "BT:.1");
    ASSERT_TRUE(kit.key("ctrl+a"));
    ASSERT_TRUE(kit.type("USB:x"));
    EXPECT_EQ(name->text(), "USB:x") << "a pre-filled port name goes in one chord";
}

TEST_F(TextEditingWindowTest, AClickPutsTheCaretThereAndADoubleClickSelectsAWord) {
    name->setText("alpha beta gamma");
    ASSERT_TRUE(kit.click(*name));
    ASSERT_TRUE(kit.clickAt(after(*name, "alpha")));
    ASSERT_TRUE(kit.type("!"));
    EXPECT_EQ(name->text(), "alpha! beta gamma");
    // The prefix includes the "!" typed just before, as the text has moved. The point falls inside
    // "beta", so the selection has to grow both ways.
    ASSERT_TRUE(kit.doubleClickAt(after(*name, "alpha! be")));
    // The text is plain ASCII, so the selection's start and length can serve as byte offsets: 7
    // and 4 here.
    EXPECT_EQ(name->text().substr(name->selection().start(), name->selection().length()), "beta");
    ASSERT_TRUE(kit.type("delta"));
    EXPECT_EQ(name->text(), "alpha! delta gamma");
}

TEST_F(TextEditingWindowTest, TheClipboardCopiesCutsAndPastesButASecureFieldKeepsOutOfIt) {
    ASSERT_TRUE(kit.click(*name));
    ASSERT_TRUE(kit.type("merchant@example.com"));
    ASSERT_TRUE(kit.key("ctrl+a ctrl+c"));
    EXPECT_EQ(clipboardText(), "merchant@example.com") << "on the desktop's clipboard";
    // End drops the selection first, so the paste is added to the text instead of replacing it.
    ASSERT_TRUE(kit.key("End ctrl+v"));
    // The paste may arrive after the key has been handled, so the length is polled for: the
    // address has 20 characters, twice that is 40.
    ASSERT_TRUE(kit.runUntil([&] { return name->text().size() == 40; }));
    EXPECT_EQ(name->text(), "merchant@example.commerchant@example.com");
    ASSERT_TRUE(kit.key("ctrl+a ctrl+x"));
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(clipboardText(), "merchant@example.commerchant@example.com");

    // A known text from outside tells both failures apart: a copy out of the secure field would
    // replace it, and a paste would bring it into the field.
    ui::Clipboard::shared().setText("from elsewhere");
    ASSERT_TRUE(kit.click(*password));
    ASSERT_TRUE(kit.type("hunter2"));
    ASSERT_TRUE(kit.key("ctrl+a ctrl+c ctrl+x End ctrl+v"));
    // There is no condition to wait for when nothing should happen, so the loop is settled to give
    // a wrong paste the time to show.
    kit.settle();
    EXPECT_EQ(password->text(), "hunter2") << "no cut, no paste";
    EXPECT_EQ(clipboardText(), "from elsewhere") << "nothing copied out of a secure field";
}

TEST_F(TextEditingWindowTest, TheClearButtonShowsWhileThereIsTextAndClearsWhenTheDelegateAgrees) {
    auto delegate = std::make_shared<AnsweredClears>();
    name->setDelegate(delegate);
    int changes = 0;
    name->addAction(ui::ControlEvent::EditingChanged, [&](ui::Control&) { ++changes; });
    EXPECT_EQ(name->clearButton(), nullptr) << "made while no mode asked for it";
    name->setClearButtonMode(ui::ClearButtonMode::Always);
    ASSERT_TRUE(name->clearButton());
    // The same button is checked to the end of the test, as changing the mode to Never hides it.
    ui::Button& clear = *name->clearButton();
    EXPECT_TRUE(clear.isHidden()) << "shown on an empty field";
    ASSERT_TRUE(kit.click(*name));
    ASSERT_TRUE(kit.type("Ann Example"));
    ASSERT_FALSE(clear.isHidden());
    // The button ends at the field's right edge, 330 + 30 = 360, and is centred in its height: (36
    // - 30) / 2 = 3.
    EXPECT_EQ(clear.frame(), ui::Rect(330, 3, 30, 30));

    // Each time from the other field: the tap begins editing, whatever the delegate answers.
    struct Case {
        bool answer;
        const char* text;
    };
    // The refusal comes first because it leaves the text in place for the second case, which
    // empties it.
    for (const Case& c : {Case{false, "Ann Example"}, Case{true, ""}}) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(kit.click(*password));
        delegate->answer = c.answer;
        // Typing has already raised the count, so only the difference made by this tap is
        // compared: none for a refusal, one for a clear.
        int before = changes;
        ASSERT_TRUE(kit.click(clear));
        EXPECT_TRUE(name->isFirstResponder());
        EXPECT_EQ(name->text(), c.text);
        EXPECT_EQ(clear.isHidden(), c.answer);
        EXPECT_EQ(changes - before, c.answer ? 1 : 0);
    }
    EXPECT_EQ(delegate->asked, 2);

    // Setting the text from code has to bring the button back without any typing. Never then hides
    // it although there is text.
    name->setText("Bo");
    EXPECT_FALSE(clear.isHidden()) << "text set by the program";
    name->setClearButtonMode(ui::ClearButtonMode::Never);
    EXPECT_TRUE(clear.isHidden());
}

} // namespace
