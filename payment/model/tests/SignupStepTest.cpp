/*
 * Checks the reading of a whole signup step: its own members, its error and buttons, and its
 * screens, each built as the class its type calls for. An invalid screen or a missing required
 * member refuses the step, whereas an invalid error or cancel button is dropped and the step kept.
 * The tests that vary step.json change copies of it and rely on the file itself being accepted.
 */
#include "payment/model/KLVJSSignupInformationScreen.h"
#include "payment/model/KLVJSSignupPollScreen.h"
#include "payment/model/KLVJSSignupStep.h"
#include "payment/model/KLVJSSignupUploadImageScreen.h"

#include "CapturedLog.h"
#include "FixtureFile.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(SignupStep, ReadsEveryScreenAsItsClass) {
    testing::CapturedLog log;
    auto step = KLVJSSignupStep::initWithJson(testing::fixtureJson("steps", "step.json"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->version(), "3");
    EXPECT_EQ(step->language(), "de");
    EXPECT_EQ(step->sessionId(), "c0ffee");
    EXPECT_TRUE(step->keepHistory());
    ASSERT_NE(step->error(), nullptr);
    EXPECT_EQ(step->error()->ref(), "iban");
    EXPECT_EQ(step->error()->value(), "AT00");
    EXPECT_EQ(step->skipButton()->action(), "skip");

    const auto screens = step->screens();
    ASSERT_EQ(screens.size(), 4u);
    auto information = std::dynamic_pointer_cast<KLVJSSignupInformationScreen>(screens[0]);
    ASSERT_NE(information, nullptr);
    EXPECT_EQ(information->switchControl()->directive()->method(), "newsletter");
    auto poll = std::dynamic_pointer_cast<KLVJSSignupPollScreen>(screens[1]);
    ASSERT_NE(poll, nullptr);
    EXPECT_EQ(poll->pollingInterval(), 2.5);
    EXPECT_NE(std::dynamic_pointer_cast<KLVJSSignupUploadImageScreen>(screens[2]), nullptr);
    EXPECT_EQ(screens[3]->type(), KLVSignupScreenType::AppSelect);
    EXPECT_TRUE(screens[3]->isSkippable());

    // The cancel button's confirmation lacks "cancel_text": the button goes, not its dialog.
    EXPECT_EQ(step->cancelButton(), nullptr);
    // The whole log is compared, so the four screens must be read without adding a line of their
    // own.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"KLVJSSignupButton refused: its confirmation is invalid"});
}

TEST(SignupStep, OneInvalidScreenRefusesTheStep) {
    Json json = testing::fixtureJson("steps", "step.json");
    // The bad screen is added after four good ones, so screens that could be read do not save the
    // step.
    json["screens"].push_back({{"type", "carousel"}});
    testing::CapturedLog log;
    EXPECT_EQ(KLVJSSignupStep::initWithJson(json), nullptr);
    // Only the last line is checked, since others, such as the one about the cancel button, may
    // come before it.
    EXPECT_EQ(log.lines().back(), "invalid screen type carousel");
}

TEST(SignupStep, RequiredMembers) {
    const Json complete = testing::fixtureJson("steps", "step.json");
    for (const char* key : {"version", "language", "keep_history", "screens"}) {
        Json without = complete;
        without.erase(key);
        EXPECT_EQ(KLVJSSignupStep::initWithJson(without), nullptr) << key;
    }
    // All four optional keys are removed from the same copy, so the step must be accepted with
    // none of them, not just without one at a time.
    Json withoutOptional = complete;
    for (const char* key : {"session_id", "error", "skip", "cancel"}) {
        withoutOptional.erase(key);
    }
    EXPECT_NE(KLVJSSignupStep::initWithJson(withoutOptional), nullptr);

    Json badError = complete;
    // An error needs its message, so this one reads as null while the step survives.
    badError["error"].erase("message");
    auto step = KLVJSSignupStep::initWithJson(badError);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->error(), nullptr);
}

TEST(SignupStep, AStepMadeEmptyTakesScreens) {
    KLVJSSignupStep step;
    auto screen = KLVJSSignupScreen::initWithJson(Json{{"type", "payment_options"}});
    step.setScreens({screen});
    ASSERT_EQ(step.screens().size(), 1u);
    // Compares pointers: the step hands back the screen it was given, not a copy.
    EXPECT_EQ(step.screens()[0], screen);
}

} // namespace
} // namespace payment
