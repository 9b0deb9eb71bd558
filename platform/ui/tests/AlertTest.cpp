/*
 * Shows alerts in a headless window, answers them by taps, keys or direct calls, and checks what
 * the delegate or action handler hears and which alert is in front afterwards. Alert views report
 * to a recording delegate by button index, while alert controllers are presented from the
 * fixture's screen and run a handler per action. Nothing waits in real time: running pending work
 * settles what was posted, and advancing the host's clock carries fades and transitions to their
 * end. A test can therefore look at the state between a press and the end of its fade.
 */
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
namespace {

using test::Driver;

// Writes each callback down as a word, the alert's tag and the button index, so "clicked 5 2" is
// button 2 of the alert tagged 5. One vector comparison then checks order, sender and index
// together. The onClicked hook runs after its entry is recorded and lets a test act from inside
// the callback.
class RecordingDelegate : public AlertViewDelegate {
public:
    std::vector<std::string> calls;
    std::function<void(AlertView&, long)> onClicked;

    void alertViewClickedButtonAtIndex(AlertView& a, long i) override {
        calls.push_back("clicked " + std::to_string(a.tag()) + " " + std::to_string(i));
        if (onClicked) {
            onClicked(a, i);
        }
    }
    void alertViewWillDismissWithButtonIndex(AlertView& a, long i) override {
        calls.push_back("will " + std::to_string(a.tag()) + " " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(AlertView& a, long i) override {
        calls.push_back("did " + std::to_string(a.tag()) + " " + std::to_string(i));
    }
};

struct AlertFixture : ::testing::Test {
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    HeadlessHost host;
    // Keeps a reference to the host, so it is declared after it and destroyed before it.
    Driver driver{host};
    ViewController::Ptr screen = std::make_shared<ViewController>();

    void SetUp() override { host.setRootViewController(screen); }

    // "Cancel" takes index 0 and `others` follow from 1. The tag is set before the alert is shown,
    // so whatever the delegate records carries it.
    AlertView::Ptr showAlert(int tag, std::vector<std::string> others) {
        auto a = AlertView::create("Title " + std::to_string(tag), "", delegate, "Cancel",
                                   std::move(others));
        a->setTag(tag);
        a->show();
        host.runPending();
        return a;
    }
};

TEST_F(AlertFixture, ButtonsAreIndexedWithCancelFirst) {
    auto a = showAlert(0, {"LAN", "Bluetooth", "All"});
    EXPECT_EQ(a->numberOfButtons(), 4);
    EXPECT_EQ(a->cancelButtonIndex(), 0);
    EXPECT_EQ(a->firstOtherButtonIndex(), 1);
    EXPECT_EQ(a->buttonTitleAtIndex(3), "All");
    AlertPanel* shown = driver.visibleAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), "Title 0");
    EXPECT_EQ(shown->buttonTitles(),
              (std::vector<std::string>{"Cancel", "LAN", "Bluetooth", "All"}));
    // Stacked: the cancel button is placed last on screen but keeps index 0.
    EXPECT_GT(shown->button(0)->frame().y(), shown->button(3)->frame().y());
}

TEST_F(AlertFixture, PressTellsTheDelegateClickedWillAndDidAfterTheFade) {
    showAlert(5, {"High when Open", "Low when Open"});
    ASSERT_TRUE(driver.pressAlertButton("Low when Open"));
    // "Low when Open" is the second of the other titles, hence index 2. The last callback is still
    // missing because the clock has not moved since the press.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 5 2", "will 5 2"}));
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    // The two steps bracket the end of the fade: at 0.19 seconds the last callback has not come,
    // at 0.21 it has.
    host.advance(seconds(0.19));
    EXPECT_EQ(delegate->calls.size(), 2u);
    host.advance(seconds(0.02));
    EXPECT_EQ(delegate->calls.back(), "did 5 2");
}

TEST_F(AlertFixture, AlertShownFromClickedComesUpAtOnce) {
    // Shows the next alert while the pressed one is still being answered. The clock is never
    // advanced in this test, so the new alert must be in front without waiting for the old one's
    // fade.
    delegate->onClicked = [&](AlertView&, long) {
        auto next = AlertView::create("Next", "", delegate, "Cancel", {"OK"});
        next->setTag(2);
        next->show();
    };
    showAlert(1, {"OK"});
    ASSERT_TRUE(driver.pressAlertButton(1));
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(driver.visibleAlert()->title(), "Next");
}

TEST_F(AlertFixture, SecondAlertWaitsForTheFirst) {
    showAlert(1, {"OK"});
    showAlert(2, {"OK"});
    EXPECT_EQ(driver.visibleAlert()->title(), "Title 1");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    // Long enough for the first alert's fade to end, after which the waiting one takes its place.
    host.advance(seconds(0.25));
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(driver.visibleAlert()->title(), "Title 2");
}

TEST_F(AlertFixture, WaitingAlertDismissedBeforeItShowsNeverComesUp) {
    showAlert(1, {"OK"});
    auto waiting = showAlert(2, {"OK"});
    waiting->dismissWithClickedButton(0, true);
    // Although an animated dismissal was asked for, both callbacks arrive without advancing the
    // clock: an alert that never came up has nothing to fade.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will 2 0", "did 2 0"}));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    host.advance(seconds(0.3));
    // The first alert is gone by now, so an entry left in the queue would have come up here.
    EXPECT_EQ(driver.visibleAlert(), nullptr);
}

TEST_F(AlertFixture, PlainTextInputTakesTypedTextAndBackspace) {
    auto a = AlertView::create("Please enter the port name.", "", delegate, "Cancel", {"OK"});
    // The style is what gives the alert its field, so it is set before the field is looked up.
    // This style has exactly one, and index 1 gives null.
    a->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    ASSERT_NE(a->textField(0), nullptr);
    EXPECT_EQ(a->textField(1), nullptr);
    a->textField(0)->setText("TCP:");
    a->show();
    host.runPending();
    ASSERT_TRUE(driver.typeInAlertField(0, "10.0.0.5x"));
    ASSERT_TRUE(driver.pressKey(Key::Backspace));
    // The preset "TCP:" is kept and the typed text follows it, so typing went in at the end.
    // Backspace then removed only the trailing x.
    EXPECT_EQ(a->textField(0)->text(), "TCP:10.0.0.5");
}

TEST_F(AlertFixture, ProgrammaticDismissSkipsClicked) {
    auto a = showAlert(3, {"NO", "YES"});
    // Without animation the "did" callback follows at once. "clicked" is missing because no button
    // was pressed.
    a->dismissWithClickedButton(0, false);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will 3 0", "did 3 0"}));
    EXPECT_EQ(driver.visibleAlert(), nullptr);
}

TEST_F(AlertFixture, ClearedDelegateHearsNothing) {
    auto a = showAlert(4, {"OK"});
    // The delegate is cleared while the alert is already up, so the alert must not go on using the
    // one it was created with.
    a->setDelegate({});
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    host.advance(seconds(0.3));
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(AlertFixture, AlertBlocksTouchesBehindIt) {
    auto button = Button::withType(ButtonType::System);
    button->setFrame({0, 0, 320, 568});
    screen->view().addSubview(button);
    showAlert(0, {"OK"});
    // The tap aims at the button's centre, (160, 284) in its superview, and fails because the hit
    // test finds the alert there and not the button.
    EXPECT_FALSE(driver.tap(*button));
}

TEST_F(AlertFixture, LongButtonListScrollsAndEveryButtonCanBePressed) {
    std::vector<std::string> models;
    for (int i = 1; i <= 20; ++i) {
        models.push_back("Model " + std::to_string(i));
    }
    showAlert(4, models);
    AlertPanel* panel = driver.visibleAlert();
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(panel->frame().maxY(), host.window().bounds().height());
    // Twenty models and Cancel do not fit, so the last model starts out of reach. This taps
    // directly because the driver's own alert step would scroll first.
    EXPECT_FALSE(driver.tap(*panel->button(20)));
    Point middle = panel->convert(panel->bounds().center(), nullptr);
    // A positive y moves the list towards its end. The distance is generous, and the tap that
    // follows shows the last model was reached.
    EXPECT_TRUE(host.window().sendScroll(middle, {0, 2000}));
    EXPECT_TRUE(driver.tap(*panel->button(20)));
    EXPECT_EQ(delegate->calls.front(), "clicked 4 20");
}

TEST_F(AlertFixture, LongButtonListFollowsADragWithoutPressingTheButtonUnderIt) {
    std::vector<std::string> models;
    for (int i = 1; i <= 20; ++i) {
        models.push_back("Model " + std::to_string(i));
    }
    showAlert(4, models);
    AlertPanel* panel = driver.visibleAlert();
    ASSERT_NE(panel, nullptr);
    Point from = panel->button(3)->convert(panel->button(3)->bounds().center(), nullptr);
    // Cancel stands at the bottom of the stacked list, so it can be tapped only after enough
    // dragging. Each round tries the tap and, if it fails, drags up by 200 points from where
    // button 3 stood at first; the tap that succeeds is also the press.
    for (int drag = 0; drag < 6 && !driver.tap(*panel->button(0)); ++drag) {
        ASSERT_TRUE(driver.pan(from, {from.x, from.y - 200}));
    }
    // A drag that pressed a button under the finger would have put another index first in the
    // record.
    EXPECT_TRUE(delegate->calls.front() == "clicked 4 0") << "the drags pressed nothing";
}

TEST_F(AlertFixture, KeysScrollTheListEscapeCancelsAndOtherKeysGoToThePage) {
    std::vector<std::string> models;
    for (int i = 1; i <= 20; ++i) {
        models.push_back("Model " + std::to_string(i));
    }
    // With no alert and no first responder both keys come back untaken, which is the baseline for
    // the same keys below.
    EXPECT_FALSE(host.window().sendKey(Key::Escape)) << "no alert: the page takes the key";
    EXPECT_FALSE(host.window().sendKey(Key::PageDown));
    showAlert(4, models);
    AlertPanel* panel = driver.visibleAlert();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(driver.tap(*panel->button(0)));
    // Cancel was out of reach a moment ago; End brings the bottom of the list into view, so the
    // same tap now lands.
    ASSERT_TRUE(driver.pressKey(Key::End));
    EXPECT_TRUE(driver.tap(*panel->button(0)));
    // Lets the first alert finish, so its "did" entry comes before anything from the second alert.
    host.advance(seconds(0.3));
    showAlert(5, models);
    // Down moves the list off its top, which gives Home something to scroll back. Neither key may
    // press a button, so neither leaves an entry in the record.
    ASSERT_TRUE(driver.pressKey(Key::Down));
    ASSERT_TRUE(driver.pressKey(Key::Home));
    ASSERT_TRUE(driver.pressKey(Key::Escape));
    // Escape counts as a press of Cancel, so "clicked" is recorded for it. The second alert has no
    // "did" entry because the clock is not advanced again.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 4 0", "will 4 0", "did 4 0",
                                                         "clicked 5 0", "will 5 0"}));
}

TEST_F(AlertFixture, ReturnInTheFieldPressesOkAndTabMovesToTheNextField) {
    auto a = AlertView::create("Login", "", delegate, "Cancel", {"OK"});
    a->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    a->show();
    host.runPending();
    // No field was tapped: typing fails when nothing has the keys, so this also shows that the
    // first field gets them when the alert comes up.
    ASSERT_TRUE(driver.typeText("till"));
    ASSERT_TRUE(driver.pressKey(Key::Tab));
    ASSERT_TRUE(driver.typeText("pw"));
    EXPECT_EQ(a->textField(0)->text(), "till");
    EXPECT_EQ(a->textField(1)->text(), "pw");
    ASSERT_TRUE(driver.pressKey(Key::Return));
    // Return in the last field presses OK, which is index 1; the tag is 0 because this alert was
    // never given one.
    EXPECT_EQ(delegate->calls.front(), "clicked 0 1");
}

TEST_F(AlertFixture, EscapeRunsTheControllersCancelActionOnlyWhenItHasOne) {
    std::vector<std::string> tapped;
    auto handler = [&](AlertAction& a) {
        tapped.push_back(a.title());
    };
    auto plain = AlertController::alertControllerWithTitle("Failure", "Display Disconnect.");
    plain->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default, handler));
    screen->present(plain, false);
    host.runPending();
    // The only action has the default style, so Escape finds nothing to cancel. The key is still
    // taken, which keeps it from reaching the page behind.
    EXPECT_TRUE(host.window().sendKey(Key::Escape)) << "the alert in front keeps the key";
    // Handlers run only after a dismissal has finished, so the clock must move before an empty
    // list proves anything.
    host.advance(seconds(0.35));
    EXPECT_TRUE(tapped.empty());
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    host.advance(seconds(0.35));
    auto chooser = AlertController::alertControllerWithTitle("Confirm.", "What is your printer?");
    chooser->addAction(AlertAction::actionWithTitle("mC-Print3", AlertActionStyle::Default));
    chooser->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel, handler));
    screen->present(chooser, false);
    host.runPending();
    ASSERT_TRUE(driver.pressKey(Key::Escape));
    host.advance(seconds(0.35));
    // "OK" comes from the button press on the first alert and "Cancel" from Escape on the second,
    // whose other action has no handler.
    EXPECT_EQ(tapped, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(driver.visibleAlert(), nullptr);
}

TEST_F(AlertFixture, DriverScrollsToTheButtonItPresses) {
    std::vector<std::string> models;
    for (int i = 1; i <= 20; ++i) {
        models.push_back("Model " + std::to_string(i));
    }
    showAlert(4, models);
    // With Cancel at 0, "Model 19" has index 19. It starts out of view, so the press works only
    // because the driver scrolls to it first.
    ASSERT_TRUE(driver.pressAlertButton("Model 19"));
    EXPECT_EQ(delegate->calls.front(), "clicked 4 19");
}

TEST_F(AlertFixture, ControllerRunsTheHandlerAfterItHasGone) {
    auto alert = AlertController::alertControllerWithTitle("Confirm.", "What is your printer?");
    std::vector<std::string> tapped;
    bool goneWhenHandled = false;
    auto handler = [&](AlertAction& a) {
        tapped.push_back(a.title());
        // Samples the state at the moment the handler runs; checking after the test's last step
        // could not tell whether the alert left before or after it.
        goneWhenHandled = screen->presentedViewController() == nullptr;
    };
    alert->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel, handler));
    alert->addAction(AlertAction::actionWithTitle("mC-Print3", AlertActionStyle::Default, handler));
    screen->present(alert, true);
    // This presentation is animated, so the clock is moved past it before the alert is looked for.
    host.advance(seconds(0.35));
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(driver.visibleAlert()->message(), "What is your printer?");
    ASSERT_TRUE(driver.pressAlertButton("mC-Print3"));
    // The press alone runs no handler; it has to wait for the dismissal, which the next step
    // completes.
    EXPECT_TRUE(tapped.empty());
    host.advance(seconds(0.35));
    EXPECT_EQ(tapped, (std::vector<std::string>{"mC-Print3"}));
    EXPECT_TRUE(goneWhenHandled);
    EXPECT_EQ(driver.visibleAlert(), nullptr);
}

TEST_F(AlertFixture, ControllerTextFieldsAreConfiguredAndTyped) {
    auto alert = AlertController::alertControllerWithTitle("Name", "");
    // The callback configures the field as it is added, before the alert is presented.
    alert->addTextField([](TextField& f) { f.setPlaceholder("port"); });
    alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default));
    screen->present(alert, false);
    host.runPending();
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->textFields()[0]->placeholder(), "port");
    // The field has the keys as soon as the alert is up, so the typing below needs no tap first.
    EXPECT_TRUE(alert->textFields()[0]->isFirstResponder());
    ASSERT_TRUE(driver.typeText("BT:PRNT"));
    EXPECT_EQ(alert->textFields()[0]->text(), "BT:PRNT");
}

} // namespace
} // namespace platform::ui
