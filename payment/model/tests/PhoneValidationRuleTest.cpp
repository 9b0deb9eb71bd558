/*
 * Checks a country's phone rule: how its keys are read, how it builds the regular expression for
 * national numbers, and how long it keeps that expression. Most tests start from the German
 * fixture and change it through setters. The expression is built when first asked for and then
 * kept, so the order of setting and asking decides which values it reflects. The last test covers
 * the signup spec that holds such rules.
 */
#include "payment/model/KLVJSPhoneValidationRule.h"
#include "payment/model/KLVJSSignupPhoneSpec.h"

#include "CapturedLog.h"
#include "FixtureFile.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using testing::CapturedLog;
using testing::fixtureJson;

// Each call makes a new rule, so a test may change its own without touching another's.
std::shared_ptr<KLVJSPhoneValidationRule> germanRule() {
    return KLVJSPhoneValidationRule::initWithJson(fixtureJson("validation", "rule_de.json"));
}

// The rule's lengths as a case gives them; a length the case leaves out is unset.
std::shared_ptr<KLVJSPhoneValidationRule> ruleWithLengths(const Json& testCase) {
    auto rule = germanRule();
    // A missing key gives nullopt, which the setters below pass on. That clears the fixture's 7 or
    // 8, so no length of the German rule slips into a case.
    auto length = [&](const char* key) -> std::optional<long long> {
        auto it = testCase.find(key);
        return it != testCase.end() ? std::optional<long long>(it->get<long long>()) : std::nullopt;
    };
    rule->setSubscriberNumberLengthMin(length("min"));
    rule->setSubscriberNumberLengthMax(length("max"));
    return rule;
}

TEST(PhoneValidationRuleTest, ReadsEveryKey) {
    auto rule = germanRule();
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->countryCode(), "DE");
    EXPECT_EQ(rule->countryPrefix(), "49");
    EXPECT_EQ(rule->internationalDialPrefix(), "00");
    EXPECT_EQ(rule->nationalTrunk(), "0");
    EXPECT_EQ(rule->mobilePrefixPattern(), "1[5-7][0-9]");
    EXPECT_EQ(rule->subscriberNumberLengthMin(), 7);
    EXPECT_EQ(rule->subscriberNumberLengthMax(), 8);
    // Writing gives back exactly what was read, with no key lost or added.
    EXPECT_EQ(rule->proxyForJson(), fixtureJson("validation", "rule_de.json"));
}

TEST(PhoneValidationRuleTest, RefusedWithoutAnyRequiredKey) {
    for (const char* key : {"country_prefix", "international_dial_prefix", "national_trunk",
                            "mobile_prefix_regex", "country_code"}) {
        // Taken afresh on each turn, so exactly one key is missing at a time.
        Json json = fixtureJson("validation", "rule_de.json");
        json.erase(key);
        EXPECT_FALSE(KLVJSPhoneValidationRule::initWithJson(json)) << key;
    }
    Json json = fixtureJson("validation", "rule_de.json");
    json.erase("subscriber_number_length_min");
    // The lengths are optional: one is removed and the other is a text where a number is due. Both
    // end up unset and the rule is still accepted.
    json["subscriber_number_length_max"] = "8";
    auto rule = KLVJSPhoneValidationRule::initWithJson(json);
    ASSERT_TRUE(rule);
    EXPECT_FALSE(rule->subscriberNumberLengthMin());
    EXPECT_FALSE(rule->subscriberNumberLengthMax());
}

TEST(PhoneValidationRuleTest, NationalPatternFollowsTheLengths) {
    for (const Json& testCase : fixtureJson("validation", "national_patterns.json")) {
        SCOPED_TRACE(testCase["case"].get<std::string>());
        // The lengths must be set before this call, because the expression built here is kept.
        auto expression = ruleWithLengths(testCase)->nationalNumberRegularExpression();
        ASSERT_TRUE(expression);
        EXPECT_EQ(expression->pattern(), testCase["pattern"].get<std::string>());
    }
}

TEST(PhoneValidationRuleTest, NationalNumbersMatchAsTheValidatorCountsThem) {
    for (const Json& testCase : fixtureJson("validation", "national_matches.json")) {
        std::string national = testCase["national"].get<std::string>();
        SCOPED_TRACE(national);
        auto expression = ruleWithLengths(testCase)->nationalNumberRegularExpression();
        ASSERT_TRUE(expression);
        // A number is valid when the expression matches it exactly once, so the count is compared
        // with 1 and not merely with 0.
        EXPECT_EQ(expression->numberOfMatches(national) == 1, testCase["valid"].get<bool>());
    }
}

TEST(PhoneValidationRuleTest, PatternThatDoesNotCompileGivesNoneUntilCorrected) {
    auto rule = germanRule();
    // The bracket is left open, so the pattern cannot compile.
    rule->setMobilePrefixPattern("1[5-7");
    {
        CapturedLog log;
        EXPECT_FALSE(rule->nationalNumberRegularExpression());
        EXPECT_FALSE(rule->nationalNumberRegularExpression());
        // Two requests leave one log line, so the failure is remembered and not tried again on
        // each request.
        EXPECT_EQ(CapturedLog::lines().size(), 1u);
    }
    // Setting the pattern clears the remembered failure, and the next request builds anew. The one
    // after it returns the same object.
    rule->setMobilePrefixPattern("1[5-7][0-9]");
    auto built = rule->nationalNumberRegularExpression();
    ASSERT_TRUE(built);
    EXPECT_EQ(rule->nationalNumberRegularExpression(), built);
}

TEST(PhoneValidationRuleTest, BuiltExpressionIsKeptWhenTheLengthsChange) {
    auto rule = germanRule();
    auto built = rule->nationalNumberRegularExpression();
    ASSERT_TRUE(built);
    // Neither setter drops an expression that was already built, so the old pattern with {7,8}
    // stays in use.
    rule->setSubscriberNumberLengthMax(12);
    rule->setMobilePrefixPattern("9");
    EXPECT_EQ(rule->nationalNumberRegularExpression(), built);
    EXPECT_EQ(built->pattern(), "^(?:1[5-7][0-9])[0-9]{7,8}$");
    // Setting null discards the kept expression. The next request builds from the current values,
    // prefix 9 and lengths 7 to 12.
    rule->setNationalNumberRegularExpression(nullptr);
    EXPECT_EQ(rule->nationalNumberRegularExpression()->pattern(), "^(?:9)[0-9]{7,12}$");
}

TEST(PhoneValidationRuleTest, WithoutPrefixPatternThereIsNoExpression) {
    auto rule = germanRule();
    // An unset prefix pattern gives no expression at all, not one that matches on length alone.
    rule->setMobilePrefixPattern(std::nullopt);
    EXPECT_FALSE(rule->nationalNumberRegularExpression());
}

TEST(PhoneSpecTest, FollowsTheRefusalRules) {
    for (const Json& testCase : fixtureJson("validation", "phone_specs.json")) {
        SCOPED_TRACE(testCase["case"].get<std::string>());
        auto spec = KLVJSSignupPhoneSpec::initWithJson(testCase["json"]);
        ASSERT_EQ(bool(spec), testCase["accepted"].get<bool>());
        // A refused spec is null, so its contents are looked at only for accepted cases.
        if (spec) {
            EXPECT_TRUE(spec->localPhoneValidationRule());
            EXPECT_EQ(spec->phoneValidationRules().size(), testCase["countries"].get<size_t>());
        }
    }
}

} // namespace
} // namespace payment
