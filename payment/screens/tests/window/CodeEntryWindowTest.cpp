/*
 * Types codes into the two code entry screens through the window and checks the boxes, the reports
 * and the screen's state afterwards. A hidden text field takes the keys and holds the digits,
 * while four boxes show how many there are. CodeEntryWindowTest covers the plain entry with a
 * recording delegate. ActivationWindowTest adds a login and a modal presentation, then runs one
 * back-end answer after another: set the rule, show a new screen, type the code, wait for the
 * reaction.
 */
#include "payment/screens/NRVNumericCodeEntryViewController.h"
#include "payment/screens/ZUDActivationCodeEntryViewController.h"
#include "payment/screens/tests/window/BackendWindowFixture.h"

#include "platform/ui/NavigationController.h"

namespace payment::test {
namespace {

using backenddouble::BackendDouble;

// Counts what the code entry tells its delegate.
class RecordingCodeDelegate final : public NRVNumericCodeEntryViewControllerDelegate {
public:
    void numericCodeEntryViewControllerDidCancel(NRVNumericCodeEntryViewController&) override {
        ++cancels;
    }
    void numericCodeEntryViewControllerUserCompletedEntryOfCode(NRVNumericCodeEntryViewController&,
                                                                const std::string& code) override {
        codes.push_back(code);
    }
    // Kept as a list, so that a code reported twice shows up as two entries.
    std::vector<std::string> codes;
    int cancels = 0;
};

class CodeEntryWindowTest : public BackendWindowFixture {
protected:
    bool shaking(NRVNumericCodeEntryViewController& entry) {
        // The shake is an animation on the layer and is gone once it has run, so this has to be
        // asked right after the key that causes it.
        return entry.codeFieldsContainerView().layer().animationForKey("transform") != nullptr;
    }
    std::vector<bool> filledBoxes(NRVNumericCodeEntryViewController& entry) {
        std::vector<bool> filled;
        // The boxes carry the tags 1 to 4 from the first digit on. One that can't be found counts
        // as not filled.
        for (int tag = 1; tag <= 4; ++tag) {
            auto* box = dynamic_cast<platform::ui::ImageView*>(
                entry.codeFieldsContainerView().viewWithTag(tag));
            filled.push_back(box && box->isHighlighted());
        }
        return filled;
    }
};

TEST_F(CodeEntryWindowTest, FourTypedDigitsAreReportedOnceAndAgainOnReturn) {
    auto entry = std::make_shared<NRVNumericCodeEntryViewController>();
    auto delegate = std::make_shared<RecordingCodeDelegate>();
    entry->setDelegate(delegate);
    kit.setRootViewController(std::make_shared<platform::ui::NavigationController>(entry));
    kit.advance(std::chrono::milliseconds(100));
    // Typed keys go to the first responder, so without this the digits below would not reach the
    // field.
    ASSERT_TRUE(entry->hiddenTextField().isFirstResponder());

    ASSERT_TRUE(kit.type("12"));
    EXPECT_EQ(filledBoxes(*entry), (std::vector<bool>{true, true, false, false}));
    ASSERT_TRUE(kit.type("a"));
    EXPECT_TRUE(shaking(*entry)) << "a letter shakes the boxes";
    EXPECT_EQ(entry->hiddenTextField().text(), "12");
    ASSERT_TRUE(kit.type("34"));
    EXPECT_EQ(delegate->codes, std::vector<std::string>{"1234"});
    // The shake caused by the letter has to be over, or it would be taken for that of the fifth
    // digit.
    kit.advance(std::chrono::seconds(1));
    ASSERT_TRUE(kit.type("5"));
    EXPECT_TRUE(shaking(*entry)) << "a fifth digit shakes the boxes";
    ASSERT_TRUE(kit.key("Return"));
    // Return reports the four digits once more, and the refused 5 is not among them.
    EXPECT_EQ(delegate->codes, (std::vector<std::string>{"1234", "1234"}));

    // Text arriving at once (a paste) is held to four digits as well.
    ASSERT_TRUE(kit.key("BackSpace BackSpace BackSpace BackSpace"));
    EXPECT_EQ(entry->hiddenTextField().text(), "");
    entry->hiddenTextField().insertText("12345");
    // Text that is too long is refused as a whole, not cut to its first four digits, whereas the
    // three digits below fit and go in.
    EXPECT_EQ(entry->hiddenTextField().text(), "");
    entry->hiddenTextField().insertText("987");
    EXPECT_EQ(entry->hiddenTextField().text(), "987");
}

class ActivationWindowTest : public CodeEntryWindowTest {
protected:
    void SetUp() override {
        CodeEntryWindowTest::SetUp();
        backend().setRules(
            nlohmann::json::array({BackendDouble::resultRule("login", loginAnswer())}));
        bool done = false;
        webService->loginWithUsername("m@x.de", "pw", true,
                                      [&](bool, const auto&) { done = true; });
        // The login is answered through a callback, so the window has to run until it has come.
        ASSERT_TRUE(kit.runUntil([&] { return done; }));
        ASSERT_TRUE(webService->isLoggedIn());
    }
    // The activation screen in a modally presented navigation controller.
    void show() {
        screen = std::make_shared<ZUDActivationCodeEntryViewController>();
        screen->setWebService(webService.get());
        // The screen and its presenter are made anew on each call, so nothing typed or locked in
        // one case carries over to the next.
        presenter = std::make_shared<platform::ui::ViewController>();
        kit.setRootViewController(presenter);
        presenter->present(std::make_shared<platform::ui::NavigationController>(screen), false);
        kit.advance(std::chrono::milliseconds(200));
    }
    void answerActivation(const nlohmann::json& rule) {
        // Replaces the rules set before, the login's included; from here on the double has a rule
        // for the activation alone.
        backend().setRules(nlohmann::json::array({rule}));
    }
    std::string sentCode() {
        for (const auto& call : backend().calls()) {
            if (call.value("method", "") == "activateAccount") {
                return call["params"].value("activation_code", "");
            }
        }
        // Empty means that no activation call has arrived yet, which lets a test wait on this
        // method.
        return "";
    }

    void dismissShownAlert() {
        // Does nothing without an alert, so it can be called after any answer.
        if (auto* alert = shownAlert()) {
            alert->dismissWithClickedButton(0, false);
            kit.advance(std::chrono::milliseconds(300));
        }
    }

    std::shared_ptr<ZUDActivationCodeEntryViewController> screen;
    std::shared_ptr<platform::ui::ViewController> presenter;
};

TEST_F(ActivationWindowTest, TheBackEndsAnswerClosesUpdatesOrLocks) {
    nlohmann::json notification = {{"title", "Check your mail"}, {"message", "Try the new code"}};
    // `closed` decides how much is checked: for a closed screen the remaining fields are not
    // looked at.
    struct Case {
        const char* name;
        nlohmann::json rule;
        bool closed;
        bool enabled;
        std::string hint;
        bool help;
    };
    // A refused code leaves the entry open and shows the message as a hint, and its help address
    // brings up the help button. A locked one keeps the hint but closes the entry. An error has no
    // notification, so the entry is closed with an empty hint.
    std::vector<Case> cases = {
        {"verified",
         BackendDouble::resultRule("activateAccount",
                                   {{"status", "code_verified"}, {"notification", notification}}),
         true, true, "", false},
        {"refused",
         BackendDouble::resultRule("activateAccount",
                                   {{"status", "code_regenerated"},
                                    {"notification", notification},
                                    {"activation_help_url", "https://help.example/activation"}}),
         false, true, "Try the new code", true},
        {"locked",
         BackendDouble::resultRule("activateAccount",
                                   {{"status", "CODE_LOCKED"}, {"notification", notification}}),
         false, false, "Try the new code", false},
        {"server error",
         BackendDouble::errorRule("activateAccount", {{"code", 2}, {"message", "nope"}}), false,
         false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerActivation(c.rule);
        // Every case sends 4711, so a call left from the case before would end the wait for
        // sentCode() too early.
        backend().clearRequests();
        show();
        ASSERT_TRUE(kit.type("4711"));
        ASSERT_TRUE(kit.runUntil([&] { return !sentCode().empty(); }));
        EXPECT_EQ(sentCode(), "4711");
        // An accepted code ends with the screen dismissed, the other answers with an emptied
        // field; whichever comes first shows that the answer was handled.
        ASSERT_TRUE(kit.runUntil([&] {
            return !presenter->presentedViewController() ||
                   screen->hiddenTextField().text().empty();
        }));
        kit.advance(std::chrono::seconds(3));
        EXPECT_EQ(presenter->presentedViewController() == nullptr, c.closed);
        if (c.closed) {
            // The notification alert holds the keys until it is answered.
            dismissShownAlert();
            continue;
        }
        EXPECT_EQ(screen->enabled(), c.enabled);
        EXPECT_EQ(screen->hiddenTextField().text(), "") << "the boxes are cleared";
        EXPECT_EQ(screen->hintText(), c.hint);
        EXPECT_EQ(screen->navigationItem().rightBarButtonItem() != nullptr, c.help);
        if (c.enabled) {
            EXPECT_EQ(screen->titleLabelText(), "Check your mail");
            EXPECT_TRUE(screen->hiddenTextField().isFirstResponder());
        }
        dismissShownAlert();
        // Comes after the alert is dismissed: while it is up it holds the keys, and an ignored
        // digit would say nothing about the screen itself.
        if (!c.enabled) {
            EXPECT_FALSE(screen->hiddenTextField().isFirstResponder());
            EXPECT_DOUBLE_EQ(screen->codeFieldsContainerView().alpha(), 0.1);
            ASSERT_TRUE(kit.type("1"));
            EXPECT_EQ(screen->hiddenTextField().text(), "") << "only Cancel remains";
        }
    }
}

} // namespace
} // namespace payment::test
