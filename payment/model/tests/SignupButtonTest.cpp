/*
 * Checks how signup buttons, errors, switch controls and alerts are built from JSON, and that
 * input lacking something required gives null instead of a half-filled record. The broad cases
 * come from fixture files whose entries hold both the input and the expected outcome; the narrow
 * ones build their JSON in place. Each test makes its own records, so the tests can run in any
 * order.
 */
#include "payment/model/KLVJSSignupButton.h"
#include "payment/model/KLVJSSignupError.h"
#include "payment/model/KLVJSSwitchControl.h"
#include "payment/model/SignupNotificationAlert.h"

#include "CapturedLog.h"
#include "FixtureFile.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(SignupButton, FlagsFromRawNumbers) {
    const Json cases = testing::fixtureJson("buttons", "flags.json");
    ASSERT_TRUE(cases.is_array());
    for (const Json& entry : cases) {
        // Names the fixture entry in the failure output; the line number alone would not tell
        // which round of the loop failed.
        SCOPED_TRACE(entry["case"].get<std::string>());
        auto button = KLVJSSignupButton::initWithJson(entry["button"]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->primary(), entry["primary"].get<bool>());
        EXPECT_EQ(button->prominent(), entry["prominent"].get<bool>());
        EXPECT_EQ(button->isEnabled(), entry["enabled"].get<bool>());
        EXPECT_EQ(button->shouldRespectValidationResult(), entry["validates"].get<bool>());
    }
}

TEST(SignupButton, MalformedButtonsAndConfirmationsAreRefused) {
    const Json cases = testing::fixtureJson("buttons", "refusals.json");
    ASSERT_TRUE(cases.is_array());
    for (const Json& entry : cases) {
        SCOPED_TRACE(entry["case"].get<std::string>());
        // Only null or not null is compared, so one list can hold accepted and refused buttons
        // side by side.
        EXPECT_EQ(KLVJSSignupButton::initWithJson(entry["button"]) != nullptr,
                  entry["accepted"].get<bool>());
    }
}

TEST(SignupButton, RefusedConfirmationIsLogged) {
    // The capture has to exist before the button is read, because the refusal is logged during the
    // read.
    testing::CapturedLog log;
    // The confirmation has its show flag and both button texts but nothing for the notification.
    // The whole button is refused with it, rather than being kept without a confirmation.
    const Json json = {{"ref", "delete"},
                       {"name", "Delete"},
                       {"confirmation", {{"show", 1}, {"ok_text", "Yes"}, {"cancel_text", "No"}}}};
    EXPECT_EQ(KLVJSSignupButton::initWithJson(json), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "KLVJSSignupButton refused: its confirmation is invalid");
}

TEST(SignupButton, ReadsItsConfirmationAndDirective) {
    const Json cases = testing::fixtureJson("buttons", "refusals.json");
    // Relies on the first entry being the accepted pay button, so new entries must not be put
    // ahead of it.
    auto button = KLVJSSignupButton::initWithJson(cases[0]["button"]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ref(), "pay");
    EXPECT_EQ(button->name(), "Pay");
    EXPECT_EQ(button->action(), "submit_all");
    ASSERT_NE(button->directive(), nullptr);
    EXPECT_EQ(button->directive()->method(), "pay");
    auto confirmation = button->confirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_TRUE(confirmation->show());
    EXPECT_FALSE(confirmation->buttonTitleOk());
    EXPECT_EQ(confirmation->buttonTitleCancel(), "No");
    EXPECT_EQ(confirmation->notification()->title(), "Pay?");
    // The reader above reports no OK title, yet the written JSON holds an empty string for it.
    EXPECT_EQ(confirmation->proxyForJson()["ok_text"], "");
}

TEST(SignupButton, WritesDefaultOfApplyValidationAndLeavesUnsetKeysOut) {
    auto button = KLVJSSignupButton::initWithJson(Json{{"ref", "b"}, {"name", "B"}});
    // apply_validation is written as -1 though the input never gave it, while other unset keys,
    // such as action, are absent altogether.
    EXPECT_EQ(button->proxyForJson(),
              Json({{"ref", "b"}, {"name", "B"}, {"apply_validation", -1}}));
}

TEST(SignupButton, DescriptionNamesIdNameAndAction) {
    auto button = KLVJSSignupButton::initWithJson(
        Json{{"ref", "next"}, {"name", "Next"}, {"action", "next_screen"}, {"primary", 1}});
    const std::string text = button->description();
    // Each part is searched for on its own, so the order and layout of the description are free to
    // change.
    for (const char* part : {"next", "Next", "next_screen", "YES"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

TEST(SignupRecords, RequiredKeysOfErrorAndSwitchControl) {
    EXPECT_NE(KLVJSSignupError::initWithJson(Json{{"field_ref", "iban"}, {"message", "Wrong"}}),
              nullptr);
    EXPECT_EQ(KLVJSSignupError::initWithJson(Json{{"message", "Wrong"}}), nullptr);
    EXPECT_EQ(KLVJSSignupError::initWithJson(Json{{"field_ref", "iban"}}), nullptr);

    const Json control = {{"ref", "news"},
                          {"default_value", 1},
                          {"text", "Newsletter"},
                          {"directive", {{"action", "api_call"}}}};
    auto read = KLVJSSwitchControl::initWithJson(control);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->directive()->action(), "api_call");
    // Each round takes one key from a fresh copy of a control that was accepted above, so the
    // refusal can only be due to that key.
    for (const char* key : {"ref", "default_value", "text", "directive"}) {
        Json without = control;
        without.erase(key);
        EXPECT_EQ(KLVJSSwitchControl::initWithJson(without), nullptr) << key;
    }
}

TEST(SignupNotificationAlert, NeedsBothTexts) {
    // Null has to be accepted here because the loop below passes on the result of initWithJson
    // without checking it.
    EXPECT_EQ(alertViewWithSignupNotification(nullptr), nullptr);
    // An empty message counts as a missing one, so the second case gives no alert although both
    // keys are present.
    for (const Json& json :
         {Json{{"title", "T"}}, Json{{"title", "T"}, {"message", ""}}, Json{{"message", "M"}}}) {
        EXPECT_EQ(alertViewWithSignupNotification(KLVJSSignupNotification::initWithJson(json)),
                  nullptr)
            << json.dump();
    }
    auto alert = alertViewWithSignupNotification(
        KLVJSSignupNotification::initWithJson(Json{{"title", "T"}, {"message", "M"}}));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "T");
    EXPECT_EQ(alert->message(), "M");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    // The only button is also the cancel button, hence index 0.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(alert->delegate(), nullptr);
}

} // namespace
} // namespace payment
