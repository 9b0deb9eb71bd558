/*
 * Checks phone number cleaning, validation and country detection against rules from a signup spec,
 * from a bundle's rules file, or from neither. A validator takes its spec and its bundle at
 * construction, while the merchant country comes from a source shared by all validators. Most
 * fixture tests pass a bundle without a rules file, so their results depend on the spec alone. The
 * last two tests use the app's real resources.
 */
#include "payment/model/ZUDPhoneNumberValidator.h"

#include "CapturedLog.h"
#include "FixtureFile.h"

#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using testing::CapturedLog;
using testing::fixtureJson;

std::filesystem::path phoneFixtures() {
    return std::filesystem::path(TILL_SOURCE_DIR) / "payment/model/tests/fixtures/phone";
}

// The fixture is parsed anew on each call, so a test may alter the rules of its spec without
// touching the next test's.
std::shared_ptr<KLVJSSignupPhoneSpec> sampleSpec() {
    return KLVJSSignupPhoneSpec::initWithJson(fixtureJson("phone", "spec_de_it_gb.json"));
}

// A JSON null, or anything else that is not a string, becomes an absent country, which lets a
// fixture row leave the country out.
ZUDPhoneNumberValidator::Number optionalText(const Json& json) {
    return json.is_string() ? ZUDPhoneNumberValidator::Number(json.get_ref<const std::string&>())
                            : std::nullopt;
}

// A resource folder that has no rules file; the validator must never reach the app's own.
class ValidatorTest : public ::testing::Test {
protected:
    // The source is static and outlives each validator. Left in place, one test's merchant country
    // would answer in the next.
    void TearDown() override { ZUDPhoneNumberValidator::setMerchantCountryCodeSource(nullptr); }

    // Declared before the bundle, which takes its path while being initialised and is destroyed
    // first.
    platform::test::TempDir empty_;
    platform::Bundle noResources_{empty_.path()};
};

TEST_F(ValidatorTest, NumbersAreSanitisedAndCheckedByTheirCountry) {
    ZUDPhoneNumberValidator validator(sampleSpec(), noResources_);
    for (const Json& c : fixtureJson("phone", "numbers.json")) {
        SCOPED_TRACE(c["case"].get<std::string>());
        std::string number = c["number"].get<std::string>();
        ZUDPhoneNumberValidator::Number country = optionalText(c["country"]);
        EXPECT_EQ(validator.sanitizedPhoneNumberStringFromString(number, country),
                  c["sanitized"].get<std::string>());
        EXPECT_EQ(validator.isValidPhoneNumberStringFromString(number, country),
                  c["valid"].get<bool>());
        EXPECT_EQ(validator.isPhoneNumberWithInternationalDialPrefixFromString(number, country),
                  c["abroad"].get<bool>());
        EXPECT_EQ(validator.isPhoneNumberWithInternationalPrefixFromString(number, country),
                  c["ownPrefix"].get<bool>());
    }
}

// A known prefix alone is not enough. 0044 7911 123456 gives gb, but +44 20 7946 0000 gives
// nothing although its prefix is the same country's, and neither does a bare +44. The national
// number 0151 1234567 carries no prefix and so names no country.
TEST_F(ValidatorTest, FindsTheCountryOfANumberDialledWithItsPrefix) {
    ZUDPhoneNumberValidator validator(sampleSpec(), noResources_);
    struct Case {
        const char* number;
        std::optional<std::string> country;
    };
    for (const Case& c : {Case{"0044 7911 123456", "gb"}, Case{"+39 333 1234567", "it"},
                          Case{"+49 (0)151 1234567", "de"}, Case{"0151 1234567", std::nullopt},
                          Case{"+44 20 7946 0000", std::nullopt}, Case{"+44", std::nullopt},
                          Case{"+4 ", std::nullopt}}) {
        EXPECT_EQ(validator.validCountryCodeForPhoneNumberStringFromString(c.number), c.country)
            << c.number;
    }
    EXPECT_FALSE(validator.validCountryCodeForPhoneNumberStringFromString(std::nullopt));
}

// The spec's local rule says DE and wins over the merchant source's gb. Sanitising 0151 1234567
// removes the space, drops the leading 0 and puts 0049 in front, giving 00491511234567.
TEST_F(ValidatorTest, UserCountryComesFromTheLocalRule) {
    ZUDPhoneNumberValidator::setMerchantCountryCodeSource([] { return std::string("gb"); });
    ZUDPhoneNumberValidator validator(sampleSpec(), noResources_);
    EXPECT_EQ(validator.localCountryCode(), "DE");
    EXPECT_EQ(validator.countryCode(), "DE");
    EXPECT_TRUE(validator.isValidPhoneNumberStringForUserCountryFromString("0151 1234567"));
    EXPECT_EQ(validator.sanitizedPhoneNumberStringForUserCountryFromString("0151 1234567"),
              "00491511234567");
    // The general check accepts a number dialled with another country's prefix, while the user
    // country check refuses the same number.
    EXPECT_TRUE(validator.isValidPhoneNumberString("0044 7911 123456"));
    EXPECT_FALSE(validator.isValidPhoneNumberStringForUserCountryFromString("0044 7911 123456"));
    EXPECT_FALSE(validator.isValidPhoneNumberString("151-1234567"));
    EXPECT_EQ(validator.phoneNumberValidatorRules().size(), 4u);
    EXPECT_TRUE(validator.phoneNumberValidatorRules().count("gb"));
}

TEST_F(ValidatorTest, RulesFileStandsInForUnusableRulesWithoutItsLocalCountry) {
    platform::Bundle resources(phoneFixtures() / "bundle");
    auto spec = sampleSpec();
    auto rules = spec->phoneValidationRules();
    // One blank country code makes the whole list unusable. The spec's four rules give way to the
    // single rule from the bundle's file, instead of three of them staying in use.
    rules[1]->setCountryCode("");
    spec->setPhoneValidationRules(rules);
    ZUDPhoneNumberValidator validator(spec, resources);
    // The file supplies rules but no local country, so until a merchant source is set there is no
    // user country and the national number is invalid.
    EXPECT_FALSE(validator.localCountryCode());
    EXPECT_FALSE(validator.countryCode());
    EXPECT_FALSE(validator.isValidPhoneNumberStringForUserCountryFromString("06 12 34 56 78"));
    ASSERT_EQ(validator.phoneNumberValidatorRules().size(), 1u);
    // The validator already exists at this point, so the merchant country has to be asked for when
    // it is needed and not stored at construction.
    ZUDPhoneNumberValidator::setMerchantCountryCodeSource([] { return std::string("FR"); });
    EXPECT_EQ(validator.countryCode(), "FR");
    EXPECT_TRUE(validator.isValidPhoneNumberStringForUserCountryFromString("06 12 34 56 78"));
}

TEST_F(ValidatorTest, SpecWithoutCountriesGivesNoRulesAtAll) {
    platform::Bundle resources(phoneFixtures() / "bundle");
    auto spec = sampleSpec();
    // An empty list is a valid answer, unlike an unusable one. The bundle's file is not consulted,
    // and the local country still comes from the spec.
    spec->setPhoneValidationRules({});
    ZUDPhoneNumberValidator validator(spec, resources);
    EXPECT_TRUE(validator.phoneNumberValidatorRules().empty());
    EXPECT_EQ(validator.localCountryCode(), "DE");
}

TEST_F(ValidatorTest, WithoutUsableRulesFileEveryNumberIsInvalid) {
    platform::Bundle broken(phoneFixtures() / "broken");
    // A missing rules file and a malformed one have to behave alike when there is no spec either.
    for (const platform::Bundle* resources : {&noResources_, &broken}) {
        ZUDPhoneNumberValidator validator(nullptr, *resources);
        EXPECT_TRUE(validator.phoneNumberValidatorRules().empty());
        // Cleaning works without rules: the space and the brackets go and the plus stays, so +49
        // (0)151 becomes +490151.
        EXPECT_EQ(validator.sanitizedPhoneNumberStringFromString("+49 (0)151", "de"), "+490151");
        EXPECT_FALSE(validator.isValidPhoneNumberStringFromString("0151 1234567", "de"));
        EXPECT_FALSE(validator.validCountryCodeForPhoneNumberStringFromString("+49 151 1234567"));
        // A leading plus is recognised as international without any rule, but 00 is a dial prefix
        // only when a country's rule says so.
        EXPECT_TRUE(validator.isPhoneNumberWithInternationalDialPrefixFromString("+49 151", "de"));
        EXPECT_FALSE(
            validator.isPhoneNumberWithInternationalDialPrefixFromString("0049 151", "de"));
    }
}

// The pattern (0+)+1 can divide a run of zeros between its two repeats in a huge number of ways.
// Here 28 zeros with no 1 after them could make a backtracking matcher try them all. The check has
// to come back with no match instead of hanging or throwing.
TEST_F(ValidatorTest, RunawayNationalPatternCountsAsNoMatch) {
    ZUDPhoneNumberValidator validator(sampleSpec(), noResources_);
    std::string number = "00999" + std::string(28, '0');
    // Capturing starts after the validator is built, so the single expected line belongs to the
    // check itself.
    CapturedLog log;
    EXPECT_FALSE(validator.isValidPhoneNumberStringFromString(number, "xx"));
    ASSERT_EQ(CapturedLog::lines().size(), 1u);
    EXPECT_NE(CapturedLog::lines()[0].find("(0+)+1"), std::string::npos);
    // The log names the pattern, but the customer's number must not appear in it.
    EXPECT_EQ(CapturedLog::lines()[0].find(number), std::string::npos);
}

TEST(PhoneRulesFileTest, EveryCountryAcceptsItsSampleMobileNumber) {
    platform::Bundle resources(std::filesystem::path(TILL_SOURCE_DIR) / "resources");
    ZUDPhoneNumberValidator validator(nullptr, resources);
    EXPECT_FALSE(validator.localCountryCode());
    Json samples = fixtureJson("phone", "resource_samples.json");
    // Equal counts mean that a country added to the rules file without a sample fails here.
    EXPECT_EQ(validator.phoneNumberValidatorRules().size(), samples.size());
    for (const Json& sample : samples) {
        std::string number = sample["number"].get<std::string>();
        std::string country = sample["country"].get<std::string>();
        EXPECT_TRUE(validator.isValidPhoneNumberStringFromString(number, country))
            << country << " " << number;
        std::string international =
            validator.sanitizedPhoneNumberStringFromString(number, country).value_or("");
        // The sanitised form has to lead back to the country it was made for, which ties the
        // national rule and the international prefix together.
        EXPECT_EQ(validator.validCountryCodeForPhoneNumberStringFromString(international), country)
            << international;
    }
}

TEST(PhoneRulesFileTest, SharedValidatorReadsTheAppResources) {
    EXPECT_FALSE(ZUDPhoneNumberValidator::sharedInstance().phoneNumberValidatorRules().empty());
    EXPECT_EQ(&ZUDPhoneNumberValidator::sharedInstance(),
              &ZUDPhoneNumberValidator::sharedInstance());
}

} // namespace
} // namespace payment
