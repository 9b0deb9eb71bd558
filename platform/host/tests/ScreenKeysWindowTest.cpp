// A cashier without a mouse, through the X server: Tab and Shift+Tab stop at every field,
// button and link of the screen in front in reading order, the focused button shows a ring and
// Space presses it while it is in sight; Return presses the screen's default button and Escape
// its way back.
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace {

// Virtual time let pass after the screens or the bar change, so that keys are sent to a screen at
// rest.
constexpr auto settleTime = std::chrono::milliseconds(600);

std::shared_ptr<ui::Button> titled(const std::string& title, ui::Rect frame,
                                   ui::ButtonType type = ui::ButtonType::System) {
    auto button = ui::make<ui::Button>(type);
    button->setTitle(title);
    button->setFrame(frame);
    return button;
}

// A login form pushed on a list: the bar's back button and Cancel, two fields, the default
// button and a link, added out of reading order.
struct LoginForm {
    std::shared_ptr<ui::ViewController> list = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::ViewController> form = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::TextField> name = ui::make<ui::TextField>(ui::Rect{20, 80, 360, 32});
    std::shared_ptr<ui::TextField> password = ui::make<ui::TextField>(ui::Rect{20, 130, 360, 32});
    std::shared_ptr<ui::Button> logIn = titled("Log in", {20, 180, 360, 44});
    std::shared_ptr<ui::Button> forgot =
        titled("Forgot your password?", {20, 240, 360, 30}, ui::ButtonType::Custom);
    std::shared_ptr<ui::BarButtonItem> cancel;
    // Presses counted by button title. An entry appears with the first press, so an empty map
    // means that nothing was pressed.
    std::map<std::string, int> pressed;

    explicit LoginForm(hosttest::KitWindow& kit) {
        list->navigationItem().setTitle("List");
        // The white background is what the ring test reads at the link's edge before the link has
        // the focus.
        form->view().setBackgroundColor(ui::Color::whiteColor());
        forgot->setTitleColor(ui::Color::black());
        // The frames run down the form at y 80, 130, 180 and 240, and the views are added in the
        // reverse order. A focus that followed the order of subviews would reach the link first
        // and fail the Tab test.
        for (const ui::View::Ptr& view : {ui::View::Ptr(forgot), ui::View::Ptr(logIn),
                                          ui::View::Ptr(password), ui::View::Ptr(name)}) {
            form->view().addSubview(view);
        }
        for (const auto& button : {logIn, forgot}) {
            // The handlers hold a bare pointer to this form, so it must stay where it is for as
            // long as its buttons can be pressed.
            button->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control& c) {
                ++pressed[static_cast<ui::Button&>(c).currentTitle()];
            });
        }
        cancel = std::make_shared<ui::BarButtonItem>(ui::SystemItem::Cancel,
                                                     [this](auto&) { ++pressed["Cancel"]; });
        form->navigationItem().setRightBarButtonItem(cancel);
        navigation = std::make_shared<ui::NavigationController>(list);
        kit.setRootViewController(navigation);
        navigation->pushViewController(form, false);
        kit.advance(settleTime);
    }

    ui::NavigationBar& bar() { return navigation->navigationBar(); }
};

TEST(ScreenKeysWindowTest, TabStopsAtEveryFieldButtonAndLinkInReadingOrder) {
    hosttest::KitWindow kit({400, 400});
    LoginForm screen(kit);
    ASSERT_TRUE(screen.bar().backButton());
    ASSERT_TRUE(screen.bar().rightButton());
    // Reading order takes the bar first, from left to right, then the form from top to bottom.
    std::vector<ui::View*> order{screen.bar().backButton(), screen.bar().rightButton(),
                                 screen.name.get(),         screen.password.get(),
                                 screen.logIn.get(),        screen.forgot.get()};
    // Nothing has been focused yet, so the first Tab has to land on the back button. The loop ends
    // on the link, and one more Tab goes round to the start.
    for (ui::View* expected : order) {
        ASSERT_TRUE(kit.key("Tab"));
        EXPECT_EQ(kit.window().firstResponder(), expected);
    }
    ASSERT_TRUE(kit.key("Tab"));
    EXPECT_EQ(kit.window().firstResponder(), order.front()) << "round the end";
    // The focus is on the back button here, so the first Shift+Tab goes round to the link. Six
    // steps then visit the stops backwards and end on the back button again.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        ASSERT_TRUE(kit.key("shift+Tab"));
        EXPECT_EQ(kit.window().firstResponder(), *it);
    }
    EXPECT_TRUE(screen.pressed.empty()) << "moving the focus presses nothing";
}

TEST(ScreenKeysWindowTest, SpacePressesTheFocusedButtonWhichShowsARing) {
    hosttest::KitWindow kit({400, 400});
    LoginForm screen(kit);
    // One point in from the link's left edge and halfway down its height of 30, where the ring is
    // drawn but the title is not expected.
    ui::Point edge = screen.forgot->convert(ui::Point{1, 15}, nullptr);
    uint32_t unfocused = kit.input().pixel(edge);
    EXPECT_EQ(unfocused, 0xFFFFFFu);
    while (kit.window().firstResponder() != screen.forgot.get()) {
        ASSERT_TRUE(kit.key("Tab"));
    }
    // The ring appears with a later drawing, so the pixel is polled until it changes, and only
    // then is its colour checked.
    ASSERT_TRUE(kit.runUntil([&] { return kit.input().pixel(edge) != unfocused; }));
    EXPECT_EQ(kit.input().pixel(edge), 0x003D80u) << "the ring's dark edge";
    ASSERT_TRUE(kit.key("space"));
    // Comparing the whole map also shows that Space pressed no other button on the way.
    EXPECT_EQ(screen.pressed, (std::map<std::string, int>{{"Forgot your password?", 1}}));
    EXPECT_EQ(screen.name->text(), "") << "the space typed nothing";
    // The link is hidden while it has the focus, so a second Space that still reached it would
    // raise the count to 2.
    screen.forgot->setHidden(true);
    ASSERT_TRUE(kit.key("space"));
    EXPECT_EQ(screen.pressed["Forgot your password?"], 1) << "a button out of sight takes no key";
}

// What Return and Escape press on each kind of screen, wherever the focus is.
TEST(ScreenKeysWindowTest, ReturnPressesTheDefaultButtonAndEscapeTheWayBack) {
    hosttest::KitWindow kit({400, 400});
    // An empty `focus` sends the key without a Tab before it. The map must match exactly, so
    // Return on the link has to press Log in and leave the link alone.
    struct Case {
        const char* focus;
        const char* key;
        std::map<std::string, int> pressed;
    };
    for (const Case& c :
         {Case{"", "Return", {{"Log in", 1}}},
          Case{"Forgot your password?", "Return", {{"Log in", 1}}},
          Case{"Log in", "Escape", {{"Cancel", 1}}}, Case{"Cancel", "space", {{"Cancel", 1}}}}) {
        SCOPED_TRACE(std::string(c.key) + " with the focus on \"" + c.focus + "\"");
        // A new form for each case takes over the same window, so the counts start from nothing.
        LoginForm screen(kit);
        // Tabs until a button with the wanted title has the focus; text fields fail the cast and
        // are passed over. With six stops, eight rounds are enough: Cancel is found after two
        // Tabs, Log in after five and the link after six.
        for (int tabs = 0; tabs < 8 && *c.focus; ++tabs) {
            auto* button = dynamic_cast<ui::Button*>(kit.window().firstResponder());
            if (button && button->currentTitle() == c.focus) {
                break;
            }
            ASSERT_TRUE(kit.key("Tab"));
        }
        ASSERT_TRUE(kit.key(c.key));
        EXPECT_EQ(screen.pressed, c.pressed);
    }
}

TEST(ScreenKeysWindowTest, EscapeGoesBackByTheBarsBackButton) {
    hosttest::KitWindow kit({400, 400});
    LoginForm screen(kit);
    // With Cancel gone from the bar, the back button is the way back that is left for Escape. The
    // time after it lets the bar change before the key arrives.
    screen.form->navigationItem().setRightBarButtonItem(nullptr);
    kit.advance(settleTime);
    ASSERT_TRUE(kit.key("Escape"));
    // Time for the return to the list to finish before the top screen is asked for.
    kit.advance(settleTime);
    EXPECT_EQ(screen.navigation->topViewController(), screen.list);
}

// This screen has neither a navigation bar nor a Cancel button, so both keys have to find Done.
TEST(ScreenKeysWindowTest, DoneIsTheWayOutOfAScreenThatHasNoOther) {
    hosttest::KitWindow kit({400, 400});
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        auto done = titled("Done", {20, 200, 360, 44});
        // The receipt button stands above Done and has no handler, so a key that pressed it
        // instead would leave the count at 0.
        auto receipt = titled("Send receipt", {20, 140, 360, 44});
        int pressed = 0;
        done->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++pressed; });
        auto result = ui::make<ui::View>();
        result->setFrame({{0, 0}, {400, 300}});
        result->addSubview(receipt);
        result->addSubview(done);
        // Showing a newly built view for each key replaces the one before, so the second key is
        // judged on its own screen and its own count.
        kit.showView(result);
        ASSERT_TRUE(kit.key(key));
        EXPECT_EQ(pressed, 1);
    }
}

} // namespace
