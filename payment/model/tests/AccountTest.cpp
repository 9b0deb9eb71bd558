/*
 * Checks the merchant account records: account state, support line, signup, activation, terminal
 * credentials, business and bank details. The tests decode JSON written inline or taken from the
 * "accounts" fixtures, then compare what the getters answer. Three pieces of state outlive a
 * record and are shared by the process: the main screen, the captured log lines and the built-in
 * support number. The fixture class resets the first two around a test, and the test that changes
 * the number puts it back itself.
 */
#include "payment/model/KLVJSAccountDetails.h"
#include "payment/model/NRVJSBankDetails.h"
#include "payment/model/NRVJSBusinessDetails.h"
#include "payment/model/NRVJSUserDetails.h"

#include "payment/model/tests/CapturedLog.h"
#include "payment/model/tests/FixtureFile.h"
#include "payment/model/tests/RecordFixtureCase.h"

#include "platform/ui/MainScreen.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

class AccountTest : public ::testing::Test {
protected:
    // The captured lines are static, and constructing this member clears them. GoogleTest builds a
    // new fixture object for a test, so a count of log lines covers that test alone.
    testing::CapturedLog log;
    // The main screen is process-wide, so a profile set by one test would otherwise decide which
    // logos a later one is given.
    void TearDown() override { platform::ui::setMainScreen(platform::ui::DeviceProfile{}); }
};

TEST_F(AccountTest, ReadsTheAccountStateAndKeepsTheGoodLogos) {
    // Logo choice depends on the screen, so the profile is set before the addresses are asked for.
    // This phone gets the @2x images expected below.
    platform::ui::setMainScreen(platform::ui::DeviceProfile::phone568());
    auto details =
        KLVJSAccountDetails::initWithJson(testing::fixtureJson("accounts", "account_details.json"));
    ASSERT_TRUE(details);
    ASSERT_TRUE(details->activation());
    EXPECT_TRUE(details->activation()->isActivated());
    EXPECT_EQ(details->activation()->title(), "Activate");
    EXPECT_EQ(details->activation()->message(), "Enter the code we sent");
    ASSERT_TRUE(details->activation()->helpURL());
    EXPECT_EQ(details->activation()->helpURL()->absoluteString(), "https://help.example/activate");
    EXPECT_TRUE(details->isAccountTypeDynamicSignup());
    EXPECT_TRUE(details->needsToResumeSignup());
    EXPECT_TRUE(details->needsToForceResumeSignup());
    EXPECT_FALSE(details->needsToActivateAccount());
    // The display text keeps its spaces, while the dial address drops them: "+49 30 1234 567" is
    // dialled as "tel:+49301234567".
    EXPECT_EQ(details->supportPhoneNumberDisplayString(), "+49 30 1234 567");
    ASSERT_TRUE(details->supportPhoneNumberURL());
    EXPECT_EQ(details->supportPhoneNumberURL()->absoluteString(), "tel:+49301234567");

    // The set without a logo address is skipped, and said so; the others still serve.
    EXPECT_EQ(details->cobrandingImages().size(), 2u);
    // ASSERT rather than EXPECT, because the next line indexes the first entry and would read past
    // the end of an empty list.
    ASSERT_EQ(testing::CapturedLog::lines().size(), 1u);
    EXPECT_NE(testing::CapturedLog::lines()[0].find("branding_logos"), std::string::npos);
    EXPECT_EQ(details->urlStringForCoBrandingImageUsage(3), "https://cdn.example/sig@2x.png");
    EXPECT_EQ(details->urlStringForCoBrandingImageUsage(5), "https://cdn.example/login@2x.png");
    EXPECT_FALSE(details->urlStringForCoBrandingImageUsage(1));
}

TEST_F(AccountTest, SupportLineFallsBackToTheBuiltInNumber) {
    // Only an object whose "unformatted" is a text supplies a number to dial; a bare text or a
    // numeric value falls back to the built-in one. A "tel:" already present is not doubled and
    // the spaces go, so "tel:+49 30 1" becomes "tel:+49301".
    const std::pair<const char*, const char*> cases[] = {
        {R"({})", "tel:+442079460000"},
        {R"({"support_phone": "+49 30 1"})", "tel:+442079460000"},
        {R"({"support_phone": {"unformatted": "tel:+49 30 1"}})", "tel:+49301"},
        {R"({"support_phone": {"unformatted": 4930}})", "tel:+442079460000"},
    };
    for (const auto& [json, dial] : cases) {
        auto details = KLVJSAccountDetails::initWithJson(Json::parse(json));
        ASSERT_TRUE(details) << json;
        // None of the cases gives a text for display, so the built-in number is shown even where
        // another one is dialled.
        EXPECT_EQ(details->supportPhoneNumberDisplayString(),
                  KLVJSAccountDetails::defaultSupportPhoneNumber())
            << json;
        ASSERT_TRUE(details->supportPhoneNumberURL()) << json;
        EXPECT_EQ(details->supportPhoneNumberURL()->absoluteString(), dial) << json;
    }
}

TEST_F(AccountTest, TheBuiltInSupportLineIsASetting) {
    KLVJSAccountDetails::setDefaultSupportPhoneNumber("+49 30 9999");
    auto details = KLVJSAccountDetails::initWithJson(Json::object());
    // Put back before the first assertion, since a failing ASSERT leaves the test at once and the
    // other support line test expects this number. The record still answers "+49 30 9999"
    // afterwards, so it takes the built-in number while it is being read, not when it is asked.
    KLVJSAccountDetails::setDefaultSupportPhoneNumber("+44 20 7946 0000");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->supportPhoneNumberDisplayString(), "+49 30 9999");
    EXPECT_EQ(details->supportPhoneNumberURL()->absoluteString(), "tel:+49309999");
}

TEST_F(AccountTest, SignupAndActivationDecideWhatTheAppAsks) {
    const Json cases = testing::fixtureJson("accounts", "signup_states.json");
    // A case holds the expected answers beside the record's own keys and is handed to the decoder
    // whole, so "name", "resume", "activate" and "dynamic" must not disturb the reading.
    for (const Json& c : cases) {
        const std::string name = c["name"].get<std::string>();
        auto details = KLVJSAccountDetails::initWithJson(c);
        ASSERT_TRUE(details) << name;
        EXPECT_EQ(details->needsToResumeSignup(), c["resume"].get<bool>()) << name;
        EXPECT_EQ(details->needsToActivateAccount(), c["activate"].get<bool>()) << name;
        EXPECT_EQ(details->isAccountTypeDynamicSignup(), c["dynamic"].get<bool>()) << name;
        // Needing to resume signup does not by itself force it: no case in the fixture may set the
        // forced form.
        EXPECT_FALSE(details->needsToForceResumeSignup()) << name;
    }
}

TEST_F(AccountTest, DashboardSignupOpensTheDashboard) {
    auto signup = KLVJSAccountSignup::initWithJson(
        Json::parse(R"({"signup_flow_type": "dashboard", "url": "https://dash.example"})"));
    ASSERT_TRUE(signup);
    auto directive = signup->dashboardDirective();
    ASSERT_TRUE(directive);
    EXPECT_EQ(directive->action(), "open_static_screen");
    EXPECT_EQ(directive->screenRef(), "dashboard");
    ASSERT_TRUE(directive->params());
    // The params are compared as a whole, so a further key beside "url" would fail the test.
    EXPECT_EQ(*directive->params(), Json::parse(R"({"url": "https://dash.example"})"));
}

TEST_F(AccountTest, ActivationStatusAndAttempts) {
    struct Case {
        const char* json;
        KLVAccountActivationStatus status;
        unsigned long long left;
        unsigned long long afterOneMore;
    };
    // Status texts match whatever their case, as "Code_Locked" shows, and an empty one is read as
    // unknown. A missing or negative "attempts_left" counts as 0.
    const Case cases[] = {
        {R"({"status": "Code_Locked", "attempts_left": 3})", KLVAccountActivationStatusCodeLocked,
         3, 2},
        {R"({"status": "code_missing", "attempts_left": -1})",
         KLVAccountActivationStatusCodeMissing, 0, 0},
        {R"({"status": "code_regenerated"})", KLVAccountActivationStatusCodeRegenerated, 0, 0},
        {R"({"status": "code_generated", "attempts_left": 1})",
         KLVAccountActivationStatusCodeGenerated, 1, 0},
        {R"({"status": "", "attempts_left": -4})", KLVAccountActivationStatusUnknown, 0, 0},
    };
    for (const Case& c : cases) {
        auto activation = KLVJSAccountActivation::initWithJson(Json::parse(c.json));
        ASSERT_TRUE(activation) << c.json;
        EXPECT_EQ(activation->status(), c.status) << c.json;
        EXPECT_EQ(activation->attemptsLeft(), c.left) << c.json;
        // Counting down stops at 0. The count is unsigned, so going one below would wrap round to
        // a huge number of attempts.
        activation->decreaseNumberOfAttempts();
        EXPECT_EQ(activation->attemptsLeft(), c.afterOneMore) << c.json;
        EXPECT_FALSE(activation->helpURL()) << c.json;
    }
    // The status is required, though its text may be empty: without the key the record is refused,
    // whereas the last case above is accepted.
    EXPECT_FALSE(KLVJSAccountActivation::initWithJson(Json::parse(R"({"attempts_left": 3})")));
}

TEST_F(AccountTest, TerminalCredentialsNeverShowThePassword) {
    const Json merchant = testing::fixtureJson("accounts", "merchant.json");
    auto user = NRVJSUserDetails::initWithJson(merchant["user"]);
    ASSERT_TRUE(user);
    auto credentials = user->credentialsAdyen();
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->description(), "NRVJSAdyenCredentials - terminal-user - M1234");
    // The user record holds the credentials, so its own description is searched for the password
    // as well.
    EXPECT_EQ(user->description().find("s3cret"), std::string::npos);
    EXPECT_EQ(credentials->hashString(), "4ad3e7329d38718d34098dc8b6f3924e");
    // The hash covers the password and follows a later change to it: altering that one field must
    // give a different text from the one pinned above.
    credentials->setPassword("other");
    EXPECT_NE(credentials->hashString(), "4ad3e7329d38718d34098dc8b6f3924e");

    // A missing password costs the user record its terminal credentials but not the rest: the
    // first name is still read.
    auto withoutPassword = NRVJSUserDetails::initWithJson(merchant["user_without_password"]);
    ASSERT_TRUE(withoutPassword);
    EXPECT_EQ(withoutPassword->firstName(), "Ada");
    EXPECT_FALSE(withoutPassword->credentialsAdyen());
}

TEST_F(AccountTest, BusinessAndBankDetails) {
    const Json merchant = testing::fixtureJson("accounts", "merchant.json");
    auto business = NRVJSBusinessDetails::initWithJson(merchant["business"]);
    ASSERT_TRUE(business);
    EXPECT_EQ(business->businessName(), "Corner Shop");
    EXPECT_FALSE(business->addressLine2());
    ASSERT_TRUE(business->country());
    EXPECT_EQ(business->country()->isoCode(), "GB");
    EXPECT_EQ(business->code(), "M1234");

    auto bank = NRVJSBankDetails::initWithJson(merchant["bank"]);
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->numVerificationAttempts(), 1);
    ASSERT_TRUE(bank->accountStatus());
    EXPECT_EQ(bank->accountStatus()->status(), NRVJSBankAccountVerificationStatusDepositSent);

    // A copy keeps the status it had, whatever later happens to the original's.
    auto copy = bank->copy();
    // Changes the status record in place instead of replacing it. If the copy shared that record,
    // its status would turn to fully verified too.
    bank->accountStatus()->setStatusString("FULLY_VERIFIED");
    bank->setIbanCode("changed");
    EXPECT_EQ(copy->accountStatus()->status(), NRVJSBankAccountVerificationStatusDepositSent);
    EXPECT_EQ(copy->ibanCode(), "GB33BUKB20201555555555");
    EXPECT_EQ(copy->swiftCode(), "BUKBGB22");
    EXPECT_NE(copy->accountStatus(), bank->accountStatus());
}

TEST_F(AccountTest, BankStatusIsComparedExactly) {
    // Unlike the activation status, this text is case-sensitive: "OPEN" is known and "open" is
    // not. Unrecognised and empty texts give the unknown status rather than an error.
    const std::pair<const char*, NRVJSBankAccountVerificationStatus> cases[] = {
        {"OPEN", NRVJSBankAccountVerificationStatusOpen},
        {"open", NRVJSBankAccountVerificationStatusUnknown},
        {"DETAILS_FILLED", NRVJSBankAccountVerificationStatusDetailsFilled},
        {"FULLY_VERIFIED", NRVJSBankAccountVerificationStatusFullyVerified},
        {"BLOCKED_BY_OPS", NRVJSBankAccountVerificationStatusBlockedByOps},
        {"EXCEEDED_ATTEMPTS", NRVJSBankAccountVerificationStatusExceededAttempts},
        {"", NRVJSBankAccountVerificationStatusUnknown},
    };
    for (const auto& [text, status] : cases) {
        NRVJSBankAccountStatus record;
        record.setStatusString(std::string(text));
        EXPECT_EQ(record.status(), status) << text;
    }
    // A record whose status text was never set answers unknown as well.
    EXPECT_EQ(NRVJSBankAccountStatus().status(), NRVJSBankAccountVerificationStatusUnknown);
}

TEST_F(AccountTest, WritesDefaultsAndLeavesOutUnsetRecords) {
    // Pairs a fixture with the class of the record it describes. The class is passed as a value,
    // so one loop serves records of different types.
    const testing::RecordFixtureCase cases[] = {
        {"written_activation.json", KLVJSAccountActivation::recordClass()},
        {"written_signup.json", KLVJSAccountSignup::recordClass()},
        {"written_account_details.json", KLVJSAccountDetails::recordClass()},
        {"written_bank_details.json", NRVJSBankDetails::recordClass()},
        {"written_credentials_without_code.json", NRVJSAdyenCredentials::recordClass()},
    };
    for (const auto& c : cases) {
        testing::expectFixtureRoundTrip("accounts", c);
    }
}

} // namespace
} // namespace payment
