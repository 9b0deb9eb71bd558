// The poll screen: when it asks, what it sends, and what its answers do, against the back-end
// double over HTTPS on the main queue's virtual clock.
#include "payment/dialogs/KLVPollDialogController.h"
#include "payment/dialogs/tests/SignupHarness.h"
#include "platform/ui/HeadlessHost.h"
#include "tools/backend-double/UploadRules.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
namespace signup = backenddouble::signup;
using nlohmann::json;
using namespace payment::test;
using std::chrono::milliseconds;
using std::chrono::seconds;

class PollDialogTest : public ::testing::Test {
protected:
    // The double lives as long as the test program, so its rules and recorded calls have to be
    // emptied here for the counts in each test to start at zero.
    void SetUp() override {
        signupBackend().setRules(json::array());
        signupBackend().clearRequests();
        host.setRootViewController(presenter);
        host.runPending();
    }
    // Waits for open transfers, so that a request from this test cannot turn up among the calls of
    // the next.
    void TearDown() override { EXPECT_TRUE(answered()); }

    // Shows the poll step; its view loads now, on the virtual clock.
    void start(json pollStep) {
        pollStep["cancel"] = button("stop", "Stop", "cancel");
        // Copied into the step here, so a test that wants a different skip button has to change
        // the member before it calls start.
        pollStep["skip"] = skipButton;
        nav = presentFlow(presenter, stepFrom(pollStep), {webService.get(), nullptr});
        host.runPending();
        // The cast gives null if the step's first screen is not a poll screen, and the ASSERT
        // below then stops the set-up.
        poll = std::dynamic_pointer_cast<KLVPollDialogController>(nav->topViewController());
        ASSERT_NE(poll, nullptr);
        ASSERT_TRUE(poll->isViewLoaded());
    }
    bool answered() {
        bool done = host.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; });
        // The transfer count can reach zero while work for the main queue is still waiting, so
        // that work is run before the caller looks at the result.
        host.runPending();
        return done;
    }
    ui::AlertView* alert() { return host.window().currentAlert(); }

    json skipButton = button("later", "Later", "skip");
    ui::HeadlessHost host;
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::unique_ptr<NRVCashierWebService> webService = signupWebService();
    std::shared_ptr<KLVDialogNavigationController> nav;
    std::shared_ptr<KLVPollDialogController> poll;
};

TEST_F(PollDialogTest, AsksOnceWithOnlyTheSessionIdWhenItsTimeHasComeAndTheAnswerReplacesTheStep) {
    json next =
        test::step("s-next", json::array({screen("bank", "Bank", json::array(), json::array())}));
    signupBackend().setRules(json::array({signup::nextStep(next)}));
    start(signup::pollStep("s-poll", 5));

    EXPECT_FALSE(nav->viewControllers().front()->navigationItem().leftBarButtonItem()->isEnabled());
    ASSERT_NE(poll->spinner(), nullptr);
    EXPECT_EQ(poll->spinner()->superview(), poll->dialogTableView());
    EXPECT_TRUE(poll->spinner()->isAnimating());

    // 4990 ms is just short of the five-second interval and must send nothing; the next 10 ms make
    // it exactly 5000 ms, and the one request goes out.
    host.advance(milliseconds(4990));
    ASSERT_TRUE(answered());
    EXPECT_EQ(callsOf("getNextStep"), 0u);
    host.advance(milliseconds(10));
    ASSERT_TRUE(answered());
    ASSERT_EQ(callsOf("getNextStep"), 1u);
    json params = lastParamsOf("getNextStep");
    EXPECT_EQ(params.value("session_id", ""), "s-poll");
    EXPECT_FALSE(params.contains("signup_form"));
    EXPECT_FALSE(params.contains("country_iso_code"));

    host.advance(seconds(1));
    // One controller with the new screen in it means that the poll screen was replaced, not
    // covered by a second one.
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    auto shown = std::dynamic_pointer_cast<KLVDialogController>(nav->topViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->screen()->ref(), "bank");
    EXPECT_EQ(nav->currentDialogStepController()->currentStep()->sessionId(), "s-next");

    // Sixty seconds would hold twelve more intervals of five seconds, so an unchanged count shows
    // that the old timer is gone.
    host.advance(seconds(60));
    ASSERT_TRUE(answered());
    EXPECT_EQ(callsOf("getNextStep"), 1u);
}

TEST_F(PollDialogTest, AFailedPollShowsTheAlertEnablesTheRightButtonAndStopsPolling) {
    signupBackend().setRules(
        json::array({signup::refusedStep(-32000, "Check failed", "We could not check you.")}));
    start(signup::pollStep("s-poll", 2));
    // The test brings its own disabled button, so finding it enabled later can be put down to the
    // failed poll.
    auto retry = std::make_shared<ui::BarButtonItem>("Retry", ui::BarButtonItemStyle::Bordered,
                                                     [](ui::BarButtonItem&) {});
    retry->setEnabled(false);
    poll->navigationItem().setRightBarButtonItem(retry);

    host.advance(seconds(2));
    ASSERT_TRUE(answered());
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "We could not check you.");
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_EQ(nav->topViewController(), poll);
    EXPECT_FALSE(poll->pollingTimer());

    // Closing the alert must not start polling again: thirty intervals of two seconds pass and the
    // count stays at one.
    alert()->pressButton(0);
    host.advance(seconds(60));
    ASSERT_TRUE(answered());
    EXPECT_EQ(callsOf("getNextStep"), 1u);
}

// Leaving the screen ends its polling: neither a pending poll nor an answer still on its way
// may replace the flow or raise an alert afterwards.
TEST_F(PollDialogTest, LeavingTheScreenCancelsThePollAndIgnoresALateAnswer) {
    struct Case {
        const char* name;
        milliseconds leaveAfter; // from the view's load
    };
    // The poll is due after 3000 ms. Leaving at 1000 ms comes before any request; leaving at 3000
    // ms comes just after the request went out, with its answer held back by the slow rule.
    const Case cases[] = {{"before the poll", milliseconds(1000)},
                          {"while its answer is on the way", milliseconds(3000)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signupBackend().clearRequests();
        signupBackend().setRules(json::array({signup::slow(
            signup::refusedStep(-32000, "Check failed", "We could not check you."), 1.0)}));
        start(signup::pollStep("s-poll", 3));
        host.advance(c.leaveAfter);
        presenter->dismiss(false);
        host.runPending();
        EXPECT_FALSE(poll->pollingTimer());
        // Lets the late refusal arrive after the screen has gone, since the missing alert would
        // prove little if the answer were still under way.
        ASSERT_TRUE(answered());
        host.advance(seconds(10));
        ASSERT_TRUE(answered());
        EXPECT_EQ(alert(), nullptr);
        // The request count confirms that each case hit its moment: 0 when left after one second,
        // 1 when left after three.
        EXPECT_EQ(callsOf("getNextStep"), c.leaveAfter >= seconds(3) ? 1u : 0u);
    }
}

TEST_F(PollDialogTest, AButtonWithAConfirmationRunsItsActionWithoutAsking) {
    skipButton["confirmation"] = {{"show", true},
                                  {"ok_text", "Yes"},
                                  {"cancel_text", "No"},
                                  {"notification", {{"title", "Sure?"}, {"message", "Skip?"}}}};
    signupBackend().setRules(json::array({signup::nextStep(test::step(
        "s-next", json::array({screen("bank", "Bank", json::array(), json::array())})))}));
    // The 30-second interval keeps the timer out of the way, as the clock is not advanced before
    // the count; the one request must come from the button.
    start(signup::pollStep("s-poll", 30));

    poll->handleSkipButton();
    EXPECT_EQ(alert(), nullptr);
    ASSERT_TRUE(answered());
    ASSERT_EQ(callsOf("getNextStep"), 1u);
    // The form names the pressed button by its ref, later, and not by its title or action.
    EXPECT_EQ(lastParamsOf("getNextStep")["signup_form"]["buttons_pressed"],
              json({{"later", true}}));
    host.advance(seconds(1));
    EXPECT_NE(nav->topViewController(), poll);
}

} // namespace
} // namespace payment
