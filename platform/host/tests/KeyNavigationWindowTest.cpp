// A desktop's keys on forms, alerts and sheets, through the X server: Tab and Shift+Tab go
// round a form's fields, Return moves on (or ends the editing where its kind says Done) and
// hands the last field to its screen, Return and Space press an alert's default button, Escape
// closes a sheet by its Cancel, a form scrolls to the field that takes the keys, and the window
// keeps its minimum size.
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Counts the Returns that reach the delegate and answers true, which leaves the field to carry on
// with its usual handling of the key.
class CountingReturns : public ui::TextFieldDelegate {
public:
    int returns = 0;
    bool textFieldShouldReturn(ui::TextField&) override {
        ++returns;
        return true;
    }
};

// The fields vector keeps the order of the given tops, so fields[0] is the topmost field when the
// tops ascend, although the view holds its subviews the other way round. All fields share one
// delegate, so its count is the sum over the form.
struct Form {
    ui::View::Ptr view = ui::make<ui::View>();
    std::vector<std::shared_ptr<ui::TextField>> fields;
    std::shared_ptr<CountingReturns> delegate = std::make_shared<CountingReturns>();

    // Fields at the given tops, added bottom first so that the loop's order is the screen's.
    explicit Form(const std::vector<double>& tops) {
        view->setFrame({{0, 0}, {400, 300}});
        for (double top : tops) {
            fields.push_back(ui::make<ui::TextField>(ui::Rect{20, top, 360, 32}));
            fields.back()->setDelegate(delegate);
        }
        for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
            view->addSubview(*it);
        }
    }
};

// The path is 0, 1, 2, round to 0, then back to 2 and 1. On the way "ann", "pw" and "x" are typed,
// and the final "d" replaces "pw" in the secure field. The texts at the end show that every key
// went to the field that had the focus at that moment.
TEST(KeyNavigationWindowTest, TabAndShiftTabGoRoundTheFieldsSecureOnesIncluded) {
    hosttest::KitWindow kit({400, 300});
    Form form({20, 70, 120});
    form.fields[1]->setSecureTextEntry(true);
    kit.showView(form.view);
    ASSERT_TRUE(kit.key("Tab"));
    EXPECT_TRUE(form.fields[0]->isFirstResponder()) << "Tab from nothing takes the first field";
    ASSERT_TRUE(kit.type("ann"));
    ASSERT_TRUE(kit.key("Tab"));
    ASSERT_TRUE(kit.type("pw"));
    ASSERT_TRUE(kit.key("Tab"));
    ASSERT_TRUE(kit.type("x"));
    ASSERT_TRUE(kit.key("Tab"));
    EXPECT_TRUE(form.fields[0]->isFirstResponder()) << "round the end";
    ASSERT_TRUE(kit.key("shift+Tab"));
    EXPECT_TRUE(form.fields[2]->isFirstResponder());
    ASSERT_TRUE(kit.key("shift+Tab"));
    ASSERT_TRUE(kit.type("d"));
    EXPECT_EQ(form.fields[0]->text(), "ann");
    EXPECT_EQ(form.fields[1]->text(), "d") << "Tab selects the field's text, typing replaces it";
    EXPECT_EQ(form.fields[2]->text(), "x");
}

TEST(KeyNavigationWindowTest, ReturnMovesOnAndTheLastFieldsReturnIsTheScreens) {
    hosttest::KitWindow kit({400, 300});
    Form form({20, 70});
    kit.showView(form.view);
    ASSERT_TRUE(kit.click(*form.fields[0]));
    ASSERT_TRUE(kit.key("Return"));
    EXPECT_TRUE(form.fields[1]->isFirstResponder());
    ASSERT_TRUE(kit.key("Return"));
    // Both Returns are reported, the one that moved on and the one that had nowhere to go, so a
    // screen can act on the last field's Return through the delegate.
    EXPECT_EQ(form.delegate->returns, 2);
    EXPECT_TRUE(form.fields[1]->isFirstResponder()) << "no field after the last";
}

TEST(KeyNavigationWindowTest, TheReturnKeyKindMovesOnOrEndsTheEditing) {
    hosttest::KitWindow kit({400, 300});
    struct Case {
        ui::ReturnKeyType kind;
        const char* name;
        bool movesOn;
    };
    for (const Case& c : {Case{ui::ReturnKeyType::Default, "default", true},
                          Case{ui::ReturnKeyType::Next, "next", true},
                          Case{ui::ReturnKeyType::Done, "done", false}}) {
        SCOPED_TRACE(c.name);
        // A new form each time, so the count starts at zero and no focus or text is carried over
        // from the kind before.
        Form form({20, 70});
        form.fields[0]->setReturnKeyType(c.kind);
        kit.showView(form.view);
        ASSERT_TRUE(kit.click(*form.fields[0]));
        ASSERT_TRUE(kit.key("Return"));
        EXPECT_EQ(form.delegate->returns, 1);
        EXPECT_EQ(form.fields[1]->isFirstResponder(), c.movesOn);
        // Tells the end of editing from a Return that did nothing: after Done no view at all may
        // have the keys, whereas a focus stuck in the first field would pass the check above.
        EXPECT_EQ(kit.window().firstResponder() == nullptr, !c.movesOn);
    }
}

class ClickedButtons : public ui::AlertViewDelegate {
public:
    std::vector<long> clicked;
    // Index 0 is Cancel and the other buttons follow from 1, as the two cases below expect.
    void alertViewClickedButtonAtIndex(ui::AlertView&, long index) override {
        clicked.push_back(index);
    }
};

TEST(KeyNavigationWindowTest, ReturnAndSpacePressTheAlertsDefaultButtonNotTheFieldBehind) {
    hosttest::KitWindow kit({400, 300});
    Form form({20});
    kit.showView(form.view);
    kit.window().makeKeyAndVisible();
    // The field gets the focus first, so that the keys have a wrong place to go if the alert does
    // not take them.
    ASSERT_TRUE(kit.click(*form.fields[0]));
    auto buttons = std::make_shared<ClickedButtons>();
    struct Case {
        const char* key;
        std::vector<std::string> others;
        long pressed;
    };
    // With "OK" beside Cancel the default is button 1; with Cancel alone it is button 0. Each key
    // is tried on one of the two layouts.
    for (const Case& c : {Case{"Return", {"OK"}, 1}, Case{"space", {}, 0}}) {
        SCOPED_TRACE(c.key);
        // Both alerts report to the same delegate, so the record is emptied to let each case
        // compare against exactly one press.
        buttons->clicked.clear();
        auto alert =
            ui::AlertView::create("Printer", "Fail to Open Port", buttons, "Cancel", c.others);
        alert->show();
        // The clock is moved on to let the alert finish appearing before the key is sent, and
        // again after the press so that it is gone before the window is asked for its current
        // alert.
        kit.advance(std::chrono::milliseconds(300));
        ASSERT_TRUE(kit.key(c.key));
        EXPECT_EQ(buttons->clicked, std::vector<long>{c.pressed});
        kit.advance(std::chrono::milliseconds(300));
        EXPECT_EQ(kit.window().currentAlert(), nullptr);
    }
    EXPECT_EQ(form.delegate->returns, 0) << "the field behind the alert got no key";
    // A space that slipped through to the field would show up here as text, as a Return would in
    // the count above.
    EXPECT_EQ(form.fields[0]->text(), "");
}

TEST(KeyNavigationWindowTest, EscapeClosesASheetByItsCancel) {
    hosttest::KitWindow kit({400, 300});
    auto root = kit.showView(ui::make<ui::View>());
    auto sheet = std::make_shared<ui::ViewController>();
    int cancelled = 0;
    // Escape has no closing of its own to test here: the sheet goes because this handler dismisses
    // it, so the count and the dismissal both show that the button's action ran.
    auto cancel = std::make_shared<ui::BarButtonItem>(ui::SystemItem::Cancel, [&](auto&) {
        ++cancelled;
        root->dismiss(true);
    });
    sheet->navigationItem().setLeftBarButtonItem(cancel);
    root->present(std::make_shared<ui::NavigationController>(sheet), true);
    kit.advance(std::chrono::milliseconds(600));
    // The disabled case comes first, while the sheet is still up; the same item is then enabled,
    // so its state is the only thing that differs between the two presses.
    cancel->setEnabled(false);
    ASSERT_TRUE(kit.key("Escape"));
    EXPECT_EQ(cancelled, 0) << "a disabled Cancel is not pressed";
    cancel->setEnabled(true);
    ASSERT_TRUE(kit.key("Escape"));
    EXPECT_EQ(cancelled, 1);
    kit.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(KeyNavigationWindowTest, AFormScrollsToTheFieldThatTakesTheKeys) {
    hosttest::KitWindow kit({400, 300});
    auto area = ui::make<ui::ScrollArea>();
    area->setFrame({{0, 0}, {400, 300}});
    // The content is three times as high as the 300 point area. The second field's top at 800 lies
    // 500 points below the visible part, so it can only be reached by scrolling.
    area->setContentHeight(900);
    Form form({20, 800});
    // The fields are shown in the area itself; the form's own view is never put on screen and
    // serves only to build them.
    for (auto& field : form.fields) {
        area->addSubview(field);
    }
    kit.showView(area);
    ASSERT_TRUE(kit.click(*form.fields[0]));
    // Without this the check after Tab would prove nothing, as the field might have been in view
    // all along.
    ASSERT_FALSE(kit.reachable(*form.fields[1]));
    ASSERT_TRUE(kit.key("Tab"));
    EXPECT_TRUE(kit.reachable(*form.fields[1]));
    ASSERT_TRUE(kit.type("seen"));
    EXPECT_EQ(form.fields[1]->text(), "seen");
    // Going back must scroll up again, since the first field left the view when the second came
    // into it.
    ASSERT_TRUE(kit.key("shift+Tab"));
    EXPECT_TRUE(kit.reachable(*form.fields[0]));
}

TEST(KeyNavigationWindowTest, TheWindowKeepsItsMinimumSize) {
    hosttest::KitWindow kit({400, 450});
    kit.host().setMinimumSize({320, 400});
    // 360 by 420 is above the minimum in both directions, so the window has to take it. This also
    // shows that resizing works before the refusal is tested.
    ASSERT_TRUE(kit.input().resize(360, 420));
    ASSERT_TRUE(kit.runUntil([&] { return kit.window().bounds().width() == 360; }))
        << "the window follows a resize above its minimum";
    ASSERT_TRUE(kit.input().resize(200, 150));
    kit.settle();
    // The outcome is not checked, as this only gives the window up to two seconds to leave the
    // width of 360. The size it ends at is judged below: 200 by 150 is too small both ways, so
    // both sides must stop at the minimum of 320 by 400.
    kit.runUntil([&] { return kit.window().bounds().width() != 360; }, std::chrono::seconds(2));
    EXPECT_EQ(kit.window().bounds().width(), 320);
    EXPECT_EQ(kit.window().bounds().height(), 400);
}

} // namespace
