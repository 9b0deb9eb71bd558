// Amount fields in a real window: a click focuses the field and brings up its keypad as the
// input view; keys clicked through the X server and digits typed as GTK key events give the
// texts and amounts of a till; a refused key shakes the field on the virtual clock.
#include "payment/NRVUIElements/NRVDecimalNumberTextField.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::seconds;
using platform::ui::Rect;

// Dereferences the parse result unchecked, so pass it only literals that are valid numbers.
Decimal decimal(const char* text) {
    return *Decimal::parse(text);
}

// Counts how often the field asks whether it should return, which is how the OK key reaches a
// delegate.
class ReturnRecorder : public platform::ui::TextFieldDelegate {
public:
    int returns = 0;
    bool textFieldShouldReturn(platform::ui::TextField&) override {
        ++returns;
        return true;
    }
};

class AmountFieldWindow : public ::testing::Test {
protected:
    // Observers are added before a field is shown, so the notices sent by the first focus are
    // recorded as well.
    void SetUp() override {
        for (const char* name :
             {platform::ui::keyboardWillShowNotification, platform::ui::keyboardDidShowNotification,
              platform::ui::keyboardWillHideNotification,
              platform::ui::keyboardDidHideNotification}) {
            observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [this, name](const platform::Notification& n) {
                    auto it = n.userInfo.find(platform::ui::keyboardFrameEndUserInfoKey);
                    // Guards the dereference below. An assertion inside the lambda leaves the
                    // lambda alone, so the test goes on after the failure is noted.
                    ASSERT_NE(it, n.userInfo.end());
                    notices.emplace_back(name, std::any_cast<Rect>(it->second));
                }));
        }
    }
    void TearDown() override {
        // The default center outlives the fixture and the callbacks capture this, so leaving them
        // registered would let a later notice write into a destroyed object.
        for (auto id : observers_) {
            platform::NotificationCenter::defaultCenter().removeObserver(id);
        }
    }

    // Creates a field of the given type, shows it and clicks it, returning it focused with its
    // keypad up. The checks are EXPECT because ASSERT can't be used in a function that returns a
    // value.
    template <typename T> std::shared_ptr<T> showField() {
        auto field = NRVFinancialNumberField::create<T>({20, 40, 360, 44});
        // Fixes the separators, so the expected texts do not depend on the machine's own locale.
        field->numberFormatter().setLocale("en_US");
        if (field->numberFormatter().numberStyle() == NumberFormatterStyle::Currency) {
            field->numberFormatter().setCurrencyCode("USD");
        }
        // Comes after the formatter changes, so the starting text is written in the new format:
        // "0.00" for the financial field and "0" for the decimal one.
        field->clearAll();
        kit.showView(field);
        kit.settle();
        EXPECT_TRUE(kit.click(*field));
        EXPECT_TRUE(kit.runUntil([&] { return field->isFirstResponder(); }));
        return field;
    }
    // Clicks a keypad key and lets the events drain, so the caller can read the text at once. A
    // failed assertion ends this helper and not the calling test.
    void clickKey(const std::shared_ptr<KLVButton>& key) {
        ASSERT_TRUE(key);
        ASSERT_TRUE(kit.click(*key));
        kit.settle();
    }
    // The shake is an animation stored under the key "transform". It is gone once it has run out,
    // so this answers whether the field is shaking now, not whether it ever did.
    static bool wobbling(platform::ui::View& view) {
        return view.layer().animationForKey("transform") != nullptr;
    }

    platform::hosttest::KitWindow kit{{400, 600}};
    // The name and final keypad frame of each notice, in order. One focus adds two entries and one
    // loss of focus two more.
    std::vector<std::pair<std::string, Rect>> notices;

private:
    std::vector<platform::NotificationCenter::ObserverId> observers_;
};

TEST_F(AmountFieldWindow, KeypadClicksShiftDigitsInAndOkReachesTheDelegate) {
    auto field = showField<NRVFinancialNumberField>();
    ASSERT_TRUE(field->inputView());
    EXPECT_EQ(kit.window().currentInputView(), field->inputView());
    // The keypad spans the window's width and is 216 high, so in a window of 600 it starts at y =
    // 384.
    const Rect keypad{0, 600 - 216, 400, 216};
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0],
              std::make_pair(std::string(platform::ui::keyboardWillShowNotification), keypad));
    EXPECT_EQ(notices[1].first, platform::ui::keyboardDidShowNotification);
    EXPECT_EQ(field->inputView()->frame(), keypad);
    EXPECT_EQ(field->text(), "0.00");

    struct Step {
        std::shared_ptr<KLVButton> key;
        const char* text;
        const char* amount;
    };
    // Digits enter at the cents end and push the rest left: 1, 2, 5 read as 1, 12, 125 cents.
    // Backspace drops back to 12, and 00 multiplies by a hundred to 1200 cents, shown as 12.00.
    for (const Step& step :
         {Step{field->button(1), "0.01", "0.01"}, Step{field->button(2), "0.12", "0.12"},
          Step{field->button(5), "1.25", "1.25"}, Step{field->buttonBackspace(), "0.12", "0.12"},
          Step{field->button00(), "12.00", "12"}, Step{field->buttonClearAll(), "0.00", "0"},
          Step{field->button(0), "0.00", "0"}, Step{field->button(7), "0.07", "0.07"}}) {
        clickKey(step.key);
        EXPECT_EQ(field->text(), step.text);
        EXPECT_EQ(field->decimalNumber(), decimal(step.amount)) << step.text;
    }
    // None of the keys was refused, not even 0 pressed on an amount that was already zero.
    EXPECT_FALSE(wobbling(*field));

    auto recorder = std::make_shared<ReturnRecorder>();
    field->setDelegate(recorder);
    clickKey(field->buttonOK());
    EXPECT_EQ(recorder->returns, 1);
}

// Time moves only through advance, so the shake can be caught halfway and again after its end
// without real waiting.
TEST_F(AmountFieldWindow, TypedDigitsShiftInAndRefusedKeysWobbleOnTheVirtualClock) {
    auto field = showField<NRVFinancialNumberField>();
    field->financialNumberString().setMaximumDecimalNumber(decimal("10"));
    ASSERT_TRUE(kit.type("125"));
    EXPECT_TRUE(kit.runUntil([&] { return field->text() == "1.25"; }));
    EXPECT_FALSE(wobbling(*field));
    ASSERT_TRUE(kit.type("a"));
    kit.settle();
    EXPECT_EQ(field->text(), "1.25");
    EXPECT_TRUE(wobbling(*field));
    // A quarter of a second in, the shake is under way and the displayed transform differs from
    // identity. Another 0.3 seconds takes it past its end.
    kit.advance(seconds(0.25));
    auto shifted = field->layer().presentationValue("transform");
    ASSERT_TRUE(shifted);
    EXPECT_NE(std::get<platform::ui::AffineTransform>(*shifted),
              platform::ui::AffineTransform::identity());
    kit.advance(seconds(0.3));
    EXPECT_FALSE(wobbling(*field));

    // The first 0 would turn 1.25 into 12.50, above the maximum of 10, so it is refused and the
    // amount stays. The second 0 meets the same amount and the same refusal.
    ASSERT_TRUE(kit.type("00"));
    kit.settle();
    EXPECT_EQ(field->decimalNumber(), decimal("1.25")) << "past the maximum of 10";
    EXPECT_TRUE(wobbling(*field));
    ASSERT_TRUE(kit.key("BackSpace"));
    EXPECT_TRUE(kit.runUntil([&] { return field->text() == "0.12"; }));
    // Delete empties the whole amount at once, where BackSpace takes off one digit.
    ASSERT_TRUE(kit.key("Delete"));
    EXPECT_TRUE(kit.runUntil([&] { return field->text() == "0.00"; }));
    EXPECT_EQ(field->decimalNumber(), Decimal());
}

TEST_F(AmountFieldWindow, LeavingTheFieldTakesTheKeypadAwayUntilTheNextFocus) {
    auto field = showField<NRVFinancialNumberField>();
    // With the placeholder on, clearing leaves an empty text and no amount, in place of "0.00" and
    // zero.
    field->setShouldShowPlaceholder(true);
    clickKey(field->buttonClearAll());
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->decimalNumber());
    // Kept so that the test can see the old keypad leave its superview and can tell that the next
    // focus brings a different one.
    auto keypad = field->inputView();
    field->resignFirstResponder();
    kit.settle();
    EXPECT_FALSE(field->inputView());
    EXPECT_FALSE(kit.window().currentInputView());
    EXPECT_FALSE(keypad->superview());
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[3].first, platform::ui::keyboardDidHideNotification);
    // The final frame of a hiding keypad starts at the window's bottom edge, just out of sight.
    EXPECT_EQ(notices[3].second.y(), 600);
    ASSERT_TRUE(kit.click(*field));
    EXPECT_TRUE(kit.runUntil([&] { return field->inputView() != nullptr; }));
    EXPECT_NE(field->inputView(), keypad);
}

TEST_F(AmountFieldWindow, FieldWithItsKeypadMatchesTheReference) {
    auto field = showField<NRVFinancialNumberField>();
    ASSERT_TRUE(kit.type("125"));
    // Typed keys arrive as events, so the picture is taken only after the last digit has reached
    // the text.
    EXPECT_TRUE(kit.runUntil([&] { return field->text() == "1.25"; }));
    EXPECT_TRUE(platform::ui::test::matchesReference(
        kit.snapshotPNG(), "payment/NRVUIElements/tests/references/amount-field-keypad.png"));
}

// One run of typed characters with the text and amount left at the end. The flag says whether a
// character along the way was refused.
struct DecimalCase {
    const char* typed;
    const char* text;
    const char* amount;
    bool wobbles;
};

TEST_F(AmountFieldWindow, DecimalFieldTypesLeftToRightWithItsSeparatorKey) {
    auto field = showField<NRVDecimalNumberTextField>();
    // The decimal field reuses the 00 key as its separator key, so button00 enters "." here.
    EXPECT_EQ(field->button00()->title(platform::ui::ControlState::Normal), ".");
    EXPECT_EQ(field->text(), "0");
    for (auto [key, text] :
         {std::pair{field->button(1), "1"}, std::pair{field->button(2), "12"},
          std::pair{field->button00(), "12."}, std::pair{field->button(5), "12.5"}}) {
        clickKey(key);
        EXPECT_EQ(field->text(), text);
    }
    EXPECT_EQ(field->decimalNumber(), decimal("12.5"));
    EXPECT_FALSE(wobbling(*field));
    // A number takes one separator, so the second is refused and the text stays as it was.
    clickKey(field->button00());
    EXPECT_EQ(field->text(), "12.5");
    EXPECT_TRUE(wobbling(*field));

    // The text keeps what was typed, so "1.50" shows its last zero while the amount equals 1.5.
    // "0.123456" loses its 6 after five decimals, at seven characters, so that limit is separate
    // from the length limit. "12,345.678" is ten characters long, so the 9 is refused.
    const DecimalCase cases[] = {
        {"1.50", "1.50", "1.5", false},
        {"1234.5", "1,234.5", "1234.5", false},
        {"0.123456", "0.12345", "0.12345", true},
        // Ten characters shown, grouping included: only backspace works.
        {"12345.6789", "12,345.678", "12345.678", true},
    };
    for (const DecimalCase& c : cases) {
        SCOPED_TRACE(c.typed);
        clickKey(field->buttonClearAll());
        // Removes a shake left over from the case before, which would otherwise be taken for a
        // refusal in this one.
        field->layer().removeAllAnimations();
        ASSERT_TRUE(kit.type(c.typed));
        kit.settle();
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->decimalNumber(), decimal(c.amount));
        EXPECT_EQ(wobbling(*field), c.wobbles);
    }
    clickKey(field->buttonOK());
    EXPECT_EQ(field->text(), "12,345.678");
}

TEST_F(AmountFieldWindow, DecimalFieldBackspaceAndMaximum) {
    auto field = showField<NRVDecimalNumberTextField>();
    struct Case {
        const char* typed;
        const char* afterBackspace;
        const char* amount;
    };
    // Backspace works on the shown text. Taking the 5 off "1,234.5" leaves a trailing separator,
    // and that form is shown without grouping as "1234.". With a decimal still left, "1,234.5"
    // keeps its comma. Removing the last digit gives "0", not an empty text.
    for (const Case& c : {Case{"1234.5", "1234.", "1234"}, Case{"1234.56", "1,234.5", "1234.5"},
                          Case{"7", "0", "0"}, Case{"1.50", "1.5", "1.5"}}) {
        SCOPED_TRACE(c.typed);
        clickKey(field->buttonClearAll());
        ASSERT_TRUE(kit.type(c.typed));
        kit.settle();
        clickKey(field->buttonBackspace());
        EXPECT_EQ(field->text(), c.afterBackspace);
        EXPECT_EQ(field->decimalNumber(), decimal(c.amount));
    }
    clickKey(field->buttonClearAll());
    field->layer().removeAllAnimations();
    clickKey(field->buttonBackspace());
    EXPECT_TRUE(wobbling(*field)) << "backspace on 0";

    field->setMaximumDecimalNumber(decimal("100"));
    clickKey(field->buttonClearAll());
    // The maximum itself is allowed: 100 is accepted with a limit of 100.
    ASSERT_TRUE(kit.type("100"));
    kit.settle();
    EXPECT_EQ(field->text(), "100");
    // Another 1 would make 1001. The separator is refused at the maximum too, although it would
    // not change the amount by itself.
    for (const char* refused : {"1", "."}) {
        field->layer().removeAllAnimations();
        ASSERT_TRUE(kit.type(refused));
        kit.settle();
        EXPECT_EQ(field->text(), "100");
        EXPECT_TRUE(wobbling(*field)) << refused;
    }
    ASSERT_TRUE(kit.key("Delete"));
    EXPECT_TRUE(kit.runUntil([&] { return field->text() == "0"; }));
}

} // namespace
} // namespace payment
