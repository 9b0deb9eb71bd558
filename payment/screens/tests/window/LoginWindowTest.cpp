/*
 * Drives the login screen by keyboard, mouse and wheel against the back-end double, and checks
 * four results: the requests sent, the outcomes reported, the alerts shown and what the keychain
 * remembers. A test sets the double's rules, the stored login and the location status first and
 * then calls show, because the screen reads them as it appears. The later tests replace the
 * process-wide URL opener or keychain to see how the login deals with a desktop that refuses or
 * answers late.
 */
#include "payment/NRVUIElements/ErrorAlertLocalization.h"
#include "payment/model/HashValue.h"
#include "payment/screens/KLVSDKWelcomeViewController.h"
#include "payment/screens/ZUDWelcomeNavigationController.h"
#include "payment/screens/tests/window/BackendWindowFixture.h"

#include "platform/foundation/URLOpener.h"
#include "platform/keychain/ChosenKeychain.h"
#include "platform/ui/Button.h"

#include <future>
#include <set>

namespace payment::test {
namespace {

using backenddouble::BackendDouble;
using platform::location::AuthorizationStatus;

class LoginWindowTest : public BackendWindowFixture {
protected:
    // The login screen in its container, on screen, with its outcomes counted.
    void show() {
        // Builds a new screen on each call, so a test can show the login again under other
        // conditions. The outcomes are not cleared, and references to the previous screen's fields
        // must not be used afterwards.
        screen = std::make_shared<KLVSDKWelcomeViewController>();
        screen->setWebService(webService.get());
        screen->setLocationManager(locationManager.get());
        screen->setLoginCompletionBlock([this](const auto& error, bool success) {
            outcomes.push_back({error.has_value(), success});
        });
        kit.setRootViewController(std::make_shared<ZUDWelcomeNavigationController>(screen));
        kit.advance(std::chrono::milliseconds(100));
    }
    // Reads through a new manager over the test's keychain, so the answer is what was stored and
    // not what the screen still holds.
    ZUDKeychainManager remembered() { return ZUDKeychainManager(keychain); }
    // Gives the parameters of the login calls in the order the double recorded them. The list
    // grows over a whole test, including several calls of show.
    std::vector<nlohmann::json> logins() {
        std::vector<nlohmann::json> found;
        for (const auto& call : backend().calls()) {
            if (call.value("method", "") == "login") {
                found.push_back(call.value("params", nlohmann::json()));
            }
        }
        return found;
    }

    std::shared_ptr<KLVSDKWelcomeViewController> screen;
    // Each pair is (an error was given, success): {false, true} is a login, {false, false} a
    // cancel.
    std::vector<std::pair<bool, bool>> outcomes;
};

TEST_F(LoginWindowTest, TypedLoginIsSentHashedAndTrimmedAndRememberedAfterSuccess) {
    // The double answers after a moment, so the logging-in state can be seen.
    backend().setRules({{{"rpc", "login"}, {"result", loginAnswer()}, {"delay", 0.5}}});
    show();
    ASSERT_TRUE(screen->textFieldEmail().isFirstResponder());
    // The spaces around the name must be gone from the request and the keychain, while the one
    // inside the password below has to survive.
    ASSERT_TRUE(kit.type(" a@b.c "));
    ASSERT_TRUE(kit.key("Return"));
    ASSERT_TRUE(screen->textFieldPassword().isFirstResponder());
    ASSERT_TRUE(kit.type("pa ss"));
    EXPECT_TRUE(screen->buttonLogin().isEnabled());
    ASSERT_TRUE(kit.key("Return"));
    ASSERT_TRUE(kit.runUntil([&] { return screen->isLoggingIn(); }));
    kit.advance(std::chrono::milliseconds(600));
    // The answer is still outstanding here, so the form is locked: the field and Cancel are off,
    // the button is dimmed and the progress view shows.
    EXPECT_FALSE(screen->textFieldEmail().isEnabled());
    EXPECT_DOUBLE_EQ(screen->buttonLogin().alpha(), 0.3);
    EXPECT_FALSE(screen->cancelItem()->isEnabled());
    EXPECT_FALSE(screen->loggingInView()->isHidden());
    EXPECT_EQ(remembered().rememberedUsername(), "a@b.c") << "the name is stored before";
    EXPECT_FALSE(remembered().rememberedPassword()) << "the password only after success";

    ASSERT_TRUE(kit.runUntil([&] { return !outcomes.empty(); }));
    // Comparing the whole list also catches an outcome that is reported twice.
    EXPECT_EQ(outcomes, (std::vector<std::pair<bool, bool>>{{false, true}}));
    auto sent = logins();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("username", ""), "a@b.c");
    // The request carries the hash of the password exactly as typed and says so in "hashed"; the
    // keychain, checked below, keeps the typed text.
    EXPECT_EQ(sent[0].value("password", ""), sha256String("pa ss"));
    EXPECT_EQ(sent[0].value("hashed", false), true);
    EXPECT_EQ(remembered().rememberedUsername(), "a@b.c");
    EXPECT_EQ(remembered().rememberedPassword(), "pa ss");
    // One account under the trimmed name: storing the name first and the password later must not
    // leave two entries.
    EXPECT_EQ(keychain->accounts("com.kelvo.login"), std::vector<std::string>{"a@b.c"});
}

TEST_F(LoginWindowTest, ANameOfSpacesKeepsLoginDisabledAndReturnWarns) {
    show();
    // Three spaces trim to an empty name. Return still moves on to the password field, where
    // "secret" then lands.
    ASSERT_TRUE(kit.type("   "));
    ASSERT_TRUE(kit.key("Return"));
    ASSERT_TRUE(kit.type("secret"));
    EXPECT_FALSE(screen->buttonLogin().isEnabled());
    // Return in the password field tries to log in although the button is disabled, so the name
    // has to be checked on this path too.
    ASSERT_TRUE(kit.key("Return"));
    kit.advance(std::chrono::milliseconds(300));
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), "Login");
    EXPECT_FALSE(screen->isLoggingIn());
    EXPECT_TRUE(logins().empty());
    // The warning comes before anything is stored, so the blank name is not remembered.
    EXPECT_FALSE(remembered().rememberedUsername());

    // Return answers the alert (its default button), not the password field behind it.
    ASSERT_TRUE(kit.key("Return"));
    kit.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(screen->textFieldPassword().text(), "secret");
}

TEST_F(LoginWindowTest, TabMovesFromTheNameToThePasswordAndBackAndOnToLogIn) {
    show();
    ASSERT_TRUE(screen->textFieldEmail().isFirstResponder());
    ASSERT_TRUE(kit.type("a@b.c"));
    ASSERT_TRUE(kit.key("Tab"));
    ASSERT_TRUE(kit.type("pa ss"));
    EXPECT_EQ(screen->textFieldEmail().text(), "a@b.c") << "the password stays out of it";
    EXPECT_EQ(screen->textFieldPassword().text(), "pa ss");
    ASSERT_TRUE(kit.key("shift+Tab"));
    EXPECT_TRUE(screen->textFieldEmail().isFirstResponder());
    // Starting from the name, the first Tab reaches the password and the second the button.
    ASSERT_TRUE(kit.key("Tab Tab"));
    EXPECT_EQ(kit.window().firstResponder(), &screen->buttonLogin())
        << "past the fields to the form's button";
}

TEST_F(LoginWindowTest, EscapeCancelsTheLogin) {
    show();
    ASSERT_TRUE(kit.type("a@b.c"));
    ASSERT_TRUE(kit.key("Escape"));
    ASSERT_TRUE(kit.runUntil([&] { return !outcomes.empty(); }));
    // A cancel is reported as neither an error nor a success, and the name already typed is not
    // sent.
    EXPECT_EQ(outcomes, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_TRUE(logins().empty());
}

// The app's smallest window, and the phone-wide one in which "Log in" was cut off: the form
// scrolls to the button and to the field that takes the focus.
TEST_F(LoginWindowTest, InTheSmallestWindowsTheFormScrollsToLogIn) {
    backend().setRules({{{"rpc", "login"}, {"result", loginAnswer()}}});
    // Without this the window could refuse to shrink to the first size.
    kit.host().setMinimumSize({320, 400});
    const platform::ui::Size sizes[] = {{320, 400}, {480, 400}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        show();
        ASSERT_TRUE(kit.input().resize(int(size.width), int(size.height)));
        ASSERT_TRUE(kit.runUntil([&] { return kit.window().bounds().size == size; }));
        kit.advance(std::chrono::milliseconds(100));
        ASSERT_TRUE(kit.type("a@b.c"));
        ASSERT_TRUE(kit.key("Tab"));
        ASSERT_TRUE(kit.type("pw"));
        // Taken after show, since each round has a screen of its own.
        auto& login = screen->buttonLogin();
        // Lays out and measures anew on each call, because focus changes and the wheel both move
        // the form.
        auto bottom = [&] {
            kit.window().layoutTree();
            return login.convert(login.bounds(), nullptr).maxY();
        };
        // Turns the wheel one notch at a time until the button's lower edge is inside the window,
        // and gives up after ten. The pointer sits at half the width and 300 down, for example
        // (160, 300), which is inside both 400-high windows.
        auto scrollToTheButton = [&] {
            for (int notch = 0; notch < 10 && bottom() > size.height; ++notch) {
                ASSERT_TRUE(kit.input().wheel({size.width / 2, 300}, 1));
                kit.settle();
            }
            ASSERT_LE(bottom(), size.height) << "\"Log in\" scrolled into the window";
        };
        scrollToTheButton();
        // Going back to the name makes the form scroll up again, so the button has to be brought
        // into view a second time before the click.
        ASSERT_TRUE(kit.key("shift+Tab"));
        EXPECT_TRUE(kit.reachable(screen->textFieldEmail())) << "the form scrolls to the field";
        ASSERT_TRUE(kit.key("Tab"));
        scrollToTheButton();
        // The double still holds the login of the earlier round, so the test waits for one more
        // than before and not for a fixed number.
        const size_t before = logins().size();
        ASSERT_TRUE(kit.click(login));
        ASSERT_TRUE(kit.runUntil([&] { return logins().size() == before + 1; }));
    }
}

TEST_F(LoginWindowTest, AFailedLoginAlertsAfterSixTenthsAndNeverOffersTheOldPassword) {
    // A stored login fills the form and puts the focus on the password, as checked after show.
    ASSERT_TRUE(keychain->setSecret("com.kelvo.login", "u@x.de", "old"));
    backend().setRules(nlohmann::json::array(
        {BackendDouble::errorRule("login", {{"code", 2}, {"message", "denied"}})}));
    show();
    EXPECT_EQ(screen->textFieldEmail().text(), "u@x.de");
    EXPECT_TRUE(screen->textFieldPassword().isFirstResponder());
    ASSERT_TRUE(kit.click(screen->textFieldEmail()));
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(kit.key("BackSpace"));
    }
    ASSERT_TRUE(kit.type("v@x.de"));
    ASSERT_TRUE(kit.click(screen->buttonLogin()));
    // The double can refuse before the loop has turned once, so the refused request is awaited
    // rather than the moment in between.
    ASSERT_TRUE(kit.runUntil([&] { return !logins().empty() && !screen->isLoggingIn(); }));
    // The two steps bracket the delay: nothing at 550 ms, the alert by 650 ms.
    kit.advance(std::chrono::milliseconds(550));
    EXPECT_EQ(shownAlert(), nullptr) << "the alert waits 0.6 s";
    kit.advance(std::chrono::milliseconds(100));
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_TRUE(outcomes.empty()) << "a failure stays on the screen";
    EXPECT_TRUE(screen->textFieldEmail().isEnabled());
    // The new name is kept even though the login failed, but the old password must not end up
    // stored under it.
    EXPECT_EQ(remembered().rememberedUsername(), "v@x.de");
    EXPECT_FALSE(remembered().rememberedPassword()) << "u@x.de's password moved to v@x.de";

    // Cancel after the failure reports (no error, NO).
    shownAlert()->dismissWithClickedButton(0, false);
    kit.advance(std::chrono::milliseconds(300));
    auto* nav = screen->navigationController();
    ASSERT_NE(nav, nullptr);
    // The bar's left button is Cancel; it works again once the failed login has unlocked the form.
    ASSERT_TRUE(kit.click(*nav->navigationBar().leftButton()));
    ASSERT_TRUE(kit.runUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, (std::vector<std::pair<bool, bool>>{{false, false}}));
}

TEST_F(LoginWindowTest, AFailureWithoutAnErrorShowsTheDefaultError) {
    show();
    // Calls the completion directly, without a request, to reach the case of a failure that brings
    // no error.
    screen->loginDidCompleteWithSuccess(false, std::nullopt);
    // Longer than the 0.6 s that a failure alert waits.
    kit.advance(std::chrono::milliseconds(700));
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->message(),
              alertMessage(platform::Error("com.kelvo.default.errorDomain", 999)));
}

TEST_F(LoginWindowTest, TheClearButtonsForgetWhatThePartSays) {
    // The flag picks the field whose clear button is clicked; the other two are the name still
    // remembered and the name still shown afterwards.
    struct Case {
        bool email;
        std::optional<std::string> user;
        std::string emailText;
    };
    // Clearing the password keeps the name, while clearing the name forgets both, since a password
    // without its name is of no use.
    for (const auto& c : {Case{false, "u@x.de", "u@x.de"}, Case{true, std::nullopt, ""}}) {
        SCOPED_TRACE(c.email ? "e-mail" : "password");
        // Stored anew in each round, because the round before has removed the password or the
        // whole login.
        ASSERT_TRUE(keychain->setSecret("com.kelvo.login", "u@x.de", "P"));
        show();
        auto& field = c.email ? screen->textFieldEmail() : screen->textFieldPassword();
        ASSERT_TRUE(field.clearButton());
        ASSERT_FALSE(field.clearButton()->isHidden());
        ASSERT_TRUE(kit.click(*field.clearButton()));
        EXPECT_EQ(remembered().rememberedUsername(), c.user);
        EXPECT_FALSE(remembered().rememberedPassword());
        EXPECT_EQ(screen->textFieldEmail().text(), c.emailText);
        EXPECT_EQ(screen->textFieldPassword().text(), "");
        // Both cases leave the password empty, which is enough to disable the button.
        EXPECT_FALSE(screen->buttonLogin().isEnabled());
    }
}

TEST_F(LoginWindowTest, TheLocationGateShowsThePanelAndPromptsWhenUndetermined) {
    // The panel flag says whether the login is covered, the hint flag whether the text adds the
    // paragraph on restricted use. Denied and Restricted both cover it, but the paragraph belongs
    // to Restricted alone.
    struct Case {
        AuthorizationStatus status;
        bool panel;
        bool hint;
    };
    for (const auto& c : {Case{AuthorizationStatus::Denied, true, false},
                          Case{AuthorizationStatus::Restricted, true, true},
                          Case{AuthorizationStatus::NotDetermined, false, false},
                          Case{AuthorizationStatus::AuthorizedWhenInUse, false, false}}) {
        SCOPED_TRACE(int(c.status));
        // Preset before show, so the new screen starts out with this status instead of seeing it
        // change.
        locationProvider->presetAuthorizationStatus(c.status);
        show();
        auto* panel = screen->locationDeniedView();
        EXPECT_EQ(panel->superview() != nullptr, c.panel);
        auto text = panel->textLabel().text();
        EXPECT_EQ(text.find("\n\nLocation use is restricted") != std::string::npos, c.hint);
    }

    // Undetermined: the login asks for permission and sends nothing; the answer fills the
    // remembered login in.
    ASSERT_TRUE(keychain->setSecret("com.kelvo.login", "u@x.de", "P"));
    locationProvider->presetAuthorizationStatus(AuthorizationStatus::NotDetermined);
    show();
    // A login is stored, but it is held back until the permission is given.
    EXPECT_EQ(screen->textFieldEmail().text(), "");
    ASSERT_TRUE(kit.runUntil([&] { return locationProvider->authorizationRequests() > 0; }));
    // Unlike the presets above, this changes the status under a screen already shown, which must
    // react without being shown again.
    locationProvider->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    ASSERT_TRUE(kit.runUntil([&] { return screen->textFieldEmail().text() == "u@x.de"; }));
    EXPECT_EQ(screen->textFieldPassword().text(), "P");
    locationProvider->setAuthorizationStatus(AuthorizationStatus::Denied);
    ASSERT_TRUE(kit.runUntil([&] { return screen->locationDeniedView()->superview(); }));
    // Withdrawing the permission empties the form again as well as covering it.
    EXPECT_EQ(screen->textFieldEmail().text(), "");
    EXPECT_TRUE(logins().empty());
}

// Records what the screen hands to the desktop; claims the schemes it is given, and starts
// their programs unless none is installed.
class RecordingOpener final : public platform::URLOpener {
public:
    std::set<std::string> schemes{"https", "settings"};
    std::vector<std::string> opened;
    bool launches = true;
    bool canOpenURL(const platform::URL& url) override { return schemes.count(url.scheme()) > 0; }
    bool openURL(const platform::URL& url) override {
        // Recorded before the result is known, so a test also sees an address whose program did
        // not start.
        opened.push_back(url.absoluteString());
        return launches;
    }
};

TEST_F(LoginWindowTest, ForgotPasswordAndLocationSettingsGoToTheDesktop) {
    auto opener = std::make_shared<RecordingOpener>();
    // The opener is shared by the whole process, so the test takes it out again at its end.
    platform::URLOpener::setShared(opener);
    locationProvider->presetAuthorizationStatus(AuthorizationStatus::Denied);
    show();
    auto& settings = screen->locationDeniedView()->openSettingsButton();
    ASSERT_FALSE(settings.isHidden());
    ASSERT_TRUE(kit.click(settings));
    EXPECT_EQ(opener->opened, std::vector<std::string>{"settings:privacy/location"});

    // Emptied so that the last comparison sees the password page alone.
    opener->opened.clear();
    // Back from the settings with the permission given.
    locationProvider->presetAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    // The return to the foreground makes the screen ask for the status again. The flag is checked
    // straight after the post, without running the loop, so the screen has to update it while the
    // notification is delivered.
    platform::NotificationCenter::defaultCenter().post(
        kUIApplicationWillEnterForegroundNotification);
    EXPECT_FALSE(screen->locationHasBeenDenied());
    // The flag changes at once, but the panel stays in the tree until its fade has ended.
    kit.advance(std::chrono::milliseconds(600));
    EXPECT_FALSE(screen->locationDeniedView()->superview()) << "the panel fades out";
    ASSERT_TRUE(kit.click(screen->buttonForgotPassword()));
    EXPECT_EQ(opener->opened, std::vector<std::string>{backend().origin() + "/reset_password/"});

    // Without a settings handler the panel's button is hidden.
    opener->schemes.erase("settings");
    // The screen is shown anew, now that no handler claims the "settings" scheme.
    locationProvider->presetAuthorizationStatus(AuthorizationStatus::Denied);
    show();
    EXPECT_TRUE(screen->locationDeniedView()->openSettingsButton().isHidden());
    platform::URLOpener::setShared(nullptr);
}

TEST_F(LoginWindowTest, ForgotPasswordWithoutABrowserSaysWhereThePageIs) {
    auto opener = std::make_shared<RecordingOpener>();
    // The opener still claims https, so the failure shows up when opening and not in the check
    // beforehand.
    opener->launches = false;
    platform::URLOpener::setShared(opener);
    show();
    ASSERT_TRUE(kit.click(screen->buttonForgotPassword()));
    const std::string address = backend().origin() + "/reset_password/";
    // The page is tried once before the alert gives its address for use elsewhere.
    EXPECT_EQ(opener->opened, std::vector<std::string>{address});
    ASSERT_TRUE(kit.runUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), "No web browser");
    EXPECT_EQ(shownAlert()->message(), "Set up a web browser on this computer to reset your "
                                       "password, or open " +
                                           address + " on another device.");
    ASSERT_TRUE(kit.key("Return"));
    ASSERT_TRUE(kit.runUntil([&] { return shownAlert() == nullptr; }));
    EXPECT_TRUE(outcomes.empty()) << "the login stays";
    platform::URLOpener::setShared(nullptr);
}

// While the keychain is still being chosen (the desktop's keyring has not answered yet), the
// login goes on at once, and is remembered once the keychain is there.
TEST_F(LoginWindowTest, ALoginWhileTheKeychainIsChosenGoesOnAndIsRememberedOnceItIsThere) {
    backend().setRules({{{"rpc", "login"}, {"result", loginAnswer()}}});
    // Stands in for the desktop's keyring: until the promise is fulfilled, the chooser below stays
    // blocked.
    std::promise<void> keyringAnswers;
    // A shared future can be copied, so the chooser can hold its own by value.
    auto answered = keyringAnswers.get_future().share();
    auto chosen = std::make_shared<platform::ChosenKeychain>(
        [answered, keyring = keychain]() -> std::shared_ptr<platform::Keychain> {
            // Blocks the thread that runs the chooser. The test itself fulfils the promise later,
            // so it would hang here if the choice were made on the test's own thread.
            answered.wait();
            return keyring;
        });
    // Set before show, so the screen works with a keychain that is not there yet.
    ZUDKeychainManager::setSharedKeychain(chosen);
    show();
    ASSERT_TRUE(kit.type("u@x.de"));
    ASSERT_TRUE(kit.key("Return"));
    ASSERT_TRUE(kit.type("pa ss"));
    ASSERT_TRUE(kit.key("Return"));
    ASSERT_TRUE(kit.runUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(logins().size(), 1u);
    // Looks at the keyring behind the chosen keychain, which must be untouched although the login
    // has already succeeded.
    EXPECT_TRUE(keychain->accounts("com.kelvo.login").empty()) << "the keyring has not answered";

    keyringAnswers.set_value();
    // Off the main queue a change waits for its own outcome, after those made before it.
    ASSERT_TRUE(std::async(std::launch::async, [&] {
                    // There is no such entry, so the removal changes nothing. It queues behind the
                    // login's writes, and once it returns they have reached the keyring.
                    return chosen->removeSecret("nothing", "nobody");
                }).get());
    // The name and the password were stored in separate steps while the keyring was awaited; both
    // must arrive, under one account.
    EXPECT_EQ(keychain->accounts("com.kelvo.login"), std::vector<std::string>{"u@x.de"});
    EXPECT_EQ(keychain->secret("com.kelvo.login", "u@x.de"), "pa ss");
}

} // namespace
} // namespace payment::test
