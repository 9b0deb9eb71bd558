// A signup step driven through the window's real input, against the back-end double over HTTPS.
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"
#include "payment/dialogs/KLVDialogController.h"
#include "payment/dialogs/tests/SignupHarness.h"
#include "payment/forms/QEntryTableViewCell.h"
#include "payment/forms/QPECButtonElement.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

namespace ui = platform::ui;
namespace signup = backenddouble::signup;
using nlohmann::json;
using namespace payment::test;

// The tests work as a user would: start() presents a step, then fields and buttons are found by
// key or title on the top dialog and driven by clicks and keys. nav is null until start() has run,
// and the helpers that look at the flow rely on it.
class StepFlowWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }

    void SetUp() override {
        // The back end is shared between tests, so rules and recorded requests are cleared here.
        // An older rule could otherwise answer this test, or an older request be taken for its
        // own.
        signupBackend().setRules(json::array());
        signupBackend().clearRequests();
        platform::URLOpener::setShared(opener);
        kit.setRootViewController(presenter);
        kit.settle();
    }
    void TearDown() override {
        platform::URLOpener::setShared(nullptr);
        // Lets running transfers finish before the fixture goes away, so a late answer does not
        // arrive during the next test.
        EXPECT_TRUE(kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
    }

    // The ASSERTs in here leave just this helper, not the test that called it, which is why the
    // tests check HasFatalFailure() right afterwards.
    void start(const json& step) {
        auto record = stepFrom(step);
        ASSERT_NE(record, nullptr);
        // Catches a screen lost in parsing at once, before it shows up as a puzzling failure in
        // the middle of the flow.
        ASSERT_EQ(record->screens().size(), step["screens"].size());
        nav = presentFlow(presenter, record, {webService.get(), nullptr});
        ASSERT_NE(top(), nullptr);
        // Moves the window's clock past the presentation animation, so that the first click meets
        // a dialog at rest.
        kit.advance(std::chrono::seconds(1));
        kit.settle();
    }
    std::shared_ptr<KLVDialogController> top() const {
        return std::dynamic_pointer_cast<KLVDialogController>(nav->topViewController());
    }
    std::shared_ptr<KLVDialogStepController> stepController() const {
        return nav->currentDialogStepController();
    }
    // Turns a key into a row by counting through the visible sections and elements, the same
    // positions the table uses for its index paths, and takes the text field from that row's cell.
    // Hidden rows must stay out of the count, or the path would point at a different row.
    ui::TextField& fieldOf(const std::string& key) {
        auto sections = top()->root()->visibleSections();
        for (size_t s = 0; s < sections.size(); ++s) {
            auto elements = sections[s]->visibleElements();
            for (size_t r = 0; r < elements.size(); ++r) {
                if (elements[r]->key() != key) {
                    continue;
                }
                // The cast gives null both for a row without a cell and for one that is not an
                // entry cell; the search then goes on.
                auto* cell = dynamic_cast<QEntryTableViewCell*>(
                    top()->dialogTableView()->cellForRowAtIndexPath(
                        {static_cast<long>(s), static_cast<long>(r)}));
                if (cell) {
                    return cell->textField();
                }
            }
        }
        ADD_FAILURE() << "no field " << key;
        // A reference has to be returned even after a failure, so it points to a static field that
        // outlives the call.
        static ui::TextField none;
        return none;
    }
    // Finds the button by its exact title on the top dialog, passing over buttons that have no
    // cell yet. The click goes to the tagged view inside the cell, not to the cell itself. The
    // result is false if there is no such button or the click fails.
    bool tapButton(const std::string& title) {
        for (const auto& element : top()->buttons()) {
            auto pec = std::dynamic_pointer_cast<QPECButtonElement>(element);
            if (pec && pec->title() == title && pec->cell()) {
                auto* view = pec->cell()->contentView().viewWithTag(QPECButtonElement::kButtonTag);
                return view && kit.click(*view);
            }
        }
        ADD_FAILURE() << "no button " << title;
        return false;
    }
    void typeInto(const std::string& key, const std::string& text) {
        // The click gives the field the focus; the keys typed next go to whatever holds it.
        ASSERT_TRUE(kit.click(fieldOf(key)));
        ASSERT_TRUE(kit.type(text));
    }
    ui::AlertView* alert() { return kit.window().currentAlert(); }
    bool waitForAlert() {
        return kit.runUntil([&] { return alert() != nullptr; });
    }
    // The stack may already have its new depth while the screens are still sliding, so both
    // conditions must hold before the next tap. It serves growing and shrinking stacks alike.
    void settleOnTop(size_t depth) {
        ASSERT_TRUE(kit.advanceUntil(
            [&] { return nav->viewControllers().size() == depth && !nav->isInTransition(); },
            std::chrono::milliseconds(100)));
        kit.settle();
    }

    // Members are destroyed in reverse order, so the flow goes first and the window that showed it
    // last.
    platform::hosttest::KitWindow kit{{320, 568}};
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::shared_ptr<RecordingURLOpener> opener = std::make_shared<RecordingURLOpener>();
    std::unique_ptr<NRVCashierWebService> webService = signupWebService();
    std::shared_ptr<KLVDialogNavigationController> nav;
};

TEST_F(StepFlowWindowTest, NextScreenAdvancesAndReportsTheScreenPastTheEnd) {
    // The same action is written in three different cases, and all three must count as a step to
    // the next screen.
    start(step("s-1", json::array({screen("one", "One", json::array(),
                                          json::array({button("n1", "Next", "NEXT_SCREEN")})),
                                   screen("two", "Two", json::array(),
                                          json::array({button("n2", "Next", "next_screen")})),
                                   screen("three", "Three", json::array(),
                                          json::array({button("n3", "Next", "Next_Screen")}))})));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(tapButton("Next"));
    settleOnTop(2);
    ASSERT_TRUE(tapButton("Next"));
    settleOnTop(3);
    EXPECT_EQ(stepController()->currentScreenIndex(), 2u);
    ASSERT_TRUE(tapButton("Next"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->title(), "Error");
    // Indexes start at 0: the third screen is 2, so Next asks for 2 + 1 = 3, which does not exist.
    // Index and stack then stay as they were.
    EXPECT_EQ(alert()->message(), "No such screen: 3");
    EXPECT_EQ(stepController()->currentScreenIndex(), 2u);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // A press is recorded even when its action fails: n3 is in the list although it led nowhere.
    EXPECT_EQ(stepController()->pressedButtonsDict(),
              json({{"n1", true}, {"n2", true}, {"n3", true}}));
}

TEST_F(StepFlowWindowTest, SubmitSendsTheMergedAnswersAndTheAnswerReplacesTheStack) {
    // The answer is held back for half a second, which leaves time to see the overlay during the
    // request.
    signupBackend().setRules(json::array({signup::slow(
        signup::nextStep(
            step("s-2", json::array({screen("done", "Welcome", json::array(), json::array())}))),
        0.5)}));
    // Both screens ask for "city" under the same key, so the flow has to decide between two
    // answers. The second title contains a placeholder for an answer given on the first screen.
    start(
        step("s-1",
             json::array(
                 {screen("one", "One",
                         json::array({textField("first_name", "First"), textField("city", "City")}),
                         json::array({button("n1", "Next", "next_screen")})),
                  screen("two", "Hello %first_name%", json::array({textField("city", "City")}),
                         json::array({button("go", "Send", "submit_all")}))})));
    ASSERT_FALSE(HasFatalFailure());
    typeInto("first_name", "Ann");
    typeInto("city", "Bonn");
    ASSERT_TRUE(tapButton("Next"));
    settleOnTop(2);
    auto header = top()->dialogTableView()->tableHeaderView();
    ASSERT_NE(header, nullptr);
    auto* title = dynamic_cast<ui::Label*>(header->subviews().at(0).get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Hello Ann");
    typeInto("city", "Koeln");
    ASSERT_TRUE(tapButton("Send"));
    // The overlay is looked for among the direct subviews of the window, not inside the dialog.
    ASSERT_TRUE(kit.runUntil([&] {
        for (const auto& view : kit.window().subviews()) {
            if (std::dynamic_pointer_cast<ZUDNetworkActivityView>(view)) {
                return true;
            }
        }
        return false;
    })) << "the overlay shows while the back end answers";
    ASSERT_TRUE(kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
    // One controller, not three: the new step takes the place of both old screens instead of being
    // pushed on top of them.
    settleOnTop(1);
    // The depth alone does not say whose screen is left, so the ref is checked to belong to the
    // new step.
    ASSERT_TRUE(kit.advanceUntil(
        [&] { return top() && top()->screen() && top()->screen()->ref() == "done"; },
        std::chrono::milliseconds(100)));
    auto params = lastParamsOf("getNextStep");
    EXPECT_EQ(params["session_id"], "s-1");
    // "Koeln" from the second screen replaces "Bonn" from the first, while "Ann" is carried along
    // from the screen that is no longer on top. The buttons pressed on both screens travel in the
    // same form.
    EXPECT_EQ(params["signup_form"], json({{"first_name", "Ann"},
                                           {"city", "Koeln"},
                                           {"buttons_pressed", {{"n1", true}, {"go", true}}}}));
    // The request went out under the old session, s-1; once answered, the controller holds the
    // session of the new step.
    EXPECT_EQ(stepController()->currentStep()->sessionId(), "s-2");
}

} // namespace
} // namespace payment
