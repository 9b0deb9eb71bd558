/*
 * Checks how ZUDPhoneNumberValidator cleans phone numbers, judges them by country rules, finds the
 * country of an international number and words its confirmation alerts. The rules come from the
 * given spec or, when there is none or it is unusable, from phonespec.json in the resource bundle,
 * so the tests vary these two inputs. The user's country comes from the spec's local rule or else
 * from a merchant source set for the whole process, which the fixtures clear after each test.
 * CapturedLog is used to count the lines written for unusable files and runaway patterns.
 */
#include "payment/NRVUIElements/ZUDPhoneNumberValidator.h"

#include "payment/NRVUIElements/tests/PhoneFixtures.h"
#include "payment/model/tests/CapturedLog.h"

#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using testing::CapturedLog;
using testing::phoneFixtureJson;
using testing::phoneFixtures;
using testing::sampleSpec;
using testing::shippedPackageBundle;

// Anything that is not a JSON string, such as null, becomes nullopt and stands for "no country
// given".
ZUDPhoneNumberValidator::Number optionalText(const Json& json) {
    return json.is_string() ? ZUDPhoneNumberValidator::Number(json.get_ref<const std::string&>())
                            : std::nullopt;
}

// A resource folder that has no rules file; the validator must never reach the app's own.
class ValidatorTest : public ::testing::Test {
protected:
    // The source is static, so a country left behind would change the user country in later tests.
    void TearDown() override { ZUDPhoneNumberValidator::setMerchantCountryCodeSource(nullptr); }

    // Must stay declared before noResources_, which is built from its path; the reverse order of
    // destruction also keeps the folder in place until the bundle is gone.
    platform::test::TempDir empty_;
    platform::Bundle noResources_{empty_.path()};
};

// The expected values live in numbers.json: each record names a number, a country and the results
// of all four calls.
TEST_F(ValidatorTest, NumbersAreSanitisedAndCheckedByTheirCountry) {
    ZUDPhoneNumberValidator validator(sampleSpec(), noResources_);
    for (const Json& c : phoneFixtureJson("numbers.json")) {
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

TEST_F(ValidatorTest, FindsTheCountryOfANumberDialledWithItsPrefix) {
    ZUDPhoneNumberValidator validator(sampleSpec(), noResources_);
    struct Case {
        const char* number;
        std::optional<std::string> country;
    };
    // A known calling code alone is not enough: +44 20 7946 0000 finds no country although +44
    // belongs to a listed one, because the rest must also fit that country's rule. A number
    // without an international prefix finds none either.
    for (const Case& c : {Case{"0044 7911 123456", "gb"}, Case{"+39 333 1234567", "it"},
                          Case{"+49 (0)151 1234567", "de"}, Case{"0151 1234567", std::nullopt},
                          Case{"+44 20 7946 0000", std::nullopt}, Case{"+44", std::nullopt},
                          Case{"+4 ", std::nullopt}}) {
        EXPECT_EQ(validator.validCountryCodeForPhoneNumberStringFromString(c.number), c.country)
            << c.number;
    }
    EXPECT_FALSE(validator.validCountryCodeForPhoneNumberStringFromString(std::nullopt));
}

TEST_F(ValidatorTest, UserCountryComesFromTheLocalRule) {
    // Deliberately another country than the local rule, to show that the rule wins over the
    // merchant source.
    ZUDPhoneNumberValidator::setMerchantCountryCodeSource([] { return std::string("gb"); });
    ZUDPhoneNumberValidator validator(sampleSpec(), noResources_);
    EXPECT_EQ(validator.localCountryCode(), "DE");
    EXPECT_EQ(validator.countryCode(), "DE");
    EXPECT_TRUE(validator.isValidPhoneNumberStringForUserCountryFromString("0151 1234567"));
    // The leading 0 is dropped and the dial prefix with the calling code goes in front: 0151
    // 1234567 becomes 0049 and 1511234567.
    EXPECT_EQ(validator.sanitizedPhoneNumberStringForUserCountryFromString("0151 1234567"),
              "00491511234567");
    EXPECT_TRUE(validator.isValidPhoneNumberString("0044 7911 123456"));
    // The British number passes the general check one line up, but the check for the user's
    // country takes only that country's numbers.
    EXPECT_FALSE(validator.isValidPhoneNumberStringForUserCountryFromString("0044 7911 123456"));
    EXPECT_FALSE(validator.isValidPhoneNumberString("151-1234567"));
    EXPECT_EQ(validator.phoneNumberValidatorRules().size(), 4u);
    // The map is keyed by lower-case codes, while localCountryCode returns the upper-case "DE".
    EXPECT_TRUE(validator.phoneNumberValidatorRules().count("gb"));
}

TEST_F(ValidatorTest, RulesFileStandsInForUnusableRulesWithoutItsLocalCountry) {
    platform::Bundle resources(phoneFixtures() / "bundle");
    auto spec = sampleSpec();
    auto rules = spec->phoneValidationRules();
    // One blank country code makes the whole list unusable. The single rule expected below comes
    // from the file and not from the three rules that are still intact.
    rules[1]->setCountryCode("");
    spec->setPhoneValidationRules(rules);
    ZUDPhoneNumberValidator validator(spec, resources);
    // With the spec set aside its local country is gone too, and the file names none, so there is
    // no user country until a merchant source is set.
    EXPECT_FALSE(validator.localCountryCode());
    EXPECT_FALSE(validator.countryCode());
    EXPECT_FALSE(validator.isValidPhoneNumberStringForUserCountryFromString("06 12 34 56 78"));
    ASSERT_EQ(validator.phoneNumberValidatorRules().size(), 1u);
    // Set after the validator was built and still effective, so the source is asked at the time of
    // the call.
    ZUDPhoneNumberValidator::setMerchantCountryCodeSource([] { return std::string("FR"); });
    EXPECT_EQ(validator.countryCode(), "FR");
    EXPECT_TRUE(validator.isValidPhoneNumberStringForUserCountryFromString("06 12 34 56 78"));
}

TEST_F(ValidatorTest, SpecWithoutCountriesGivesNoRulesAtAll) {
    // This folder has a usable rules file, so the empty result below shows that an empty list is
    // accepted as it stands and does not lead to the file.
    platform::Bundle resources(phoneFixtures() / "bundle");
    auto spec = sampleSpec();
    spec->setPhoneValidationRules({});
    ZUDPhoneNumberValidator validator(spec, resources);
    EXPECT_TRUE(validator.phoneNumberValidatorRules().empty());
    // The local country is read from the spec separately and survives the empty list.
    EXPECT_EQ(validator.localCountryCode(), "DE");
}

TEST_F(ValidatorTest, WithoutUsableRulesFileEveryNumberIsInvalid) {
    platform::Bundle broken(phoneFixtures() / "broken");
    for (const platform::Bundle* resources : {&noResources_, &broken}) {
        ZUDPhoneNumberValidator validator(nullptr, *resources);
        EXPECT_TRUE(validator.phoneNumberValidatorRules().empty());
        // Cleaning needs no rules: blanks and brackets go and the plus stays. The 0 after the
        // country code also stays, because only a rule could tell that it is a trunk digit.
        EXPECT_EQ(validator.sanitizedPhoneNumberStringFromString("+49 (0)151", "de"), "+490151");
        EXPECT_FALSE(validator.isValidPhoneNumberStringFromString("0151 1234567", "de"));
        EXPECT_FALSE(validator.validCountryCodeForPhoneNumberStringFromString("+49 151 1234567"));
        // A leading plus is international by itself, whereas 0049 is recognised only through a
        // country's dial prefix, which needs a rule.
        EXPECT_TRUE(validator.isPhoneNumberWithInternationalDialPrefixFromString("+49 151", "de"));
        EXPECT_FALSE(
            validator.isPhoneNumberWithInternationalDialPrefixFromString("0049 151", "de"));
    }
}

TEST_F(ValidatorTest, RunawayNationalPatternCountsAsNoMatch) {
    ZUDPhoneNumberValidator validator(sampleSpec(), noResources_);
    // The pattern (0+)+1 can split a run of zeros in exponentially many ways, and the 1 it needs
    // at the end never comes. With 28 zeros the matcher runs into its limit, which has to count as
    // no match.
    std::string number = "00999" + std::string(28, '0');
    CapturedLog log;
    EXPECT_FALSE(validator.isValidPhoneNumberStringFromString(number, "xx"));
    ASSERT_EQ(CapturedLog::lines().size(), 1u);
    EXPECT_NE(CapturedLog::lines()[0].find("(0+)+1"), std::string::npos);
    // The log names the pattern but must not contain the phone number.
    EXPECT_EQ(CapturedLog::lines()[0].find(number), std::string::npos);
}

TEST(PhoneRulesFileTest, EveryCountryAcceptsItsSampleMobileNumber) {
    platform::Bundle resources(shippedPackageBundle());
    ZUDPhoneNumberValidator validator(nullptr, resources);
    EXPECT_FALSE(validator.localCountryCode());
    Json samples = phoneFixtureJson("resource_samples.json");
    // Equal counts make a country added to the file without a sample fail here.
    EXPECT_EQ(validator.phoneNumberValidatorRules().size(), samples.size());
    for (const Json& sample : samples) {
        std::string number = sample["number"].get<std::string>();
        std::string country = sample["country"].get<std::string>();
        EXPECT_TRUE(validator.isValidPhoneNumberStringFromString(number, country))
            << country << " " << number;
        // A missing result becomes an empty text, which then fails the comparison below with a
        // readable message.
        std::string international =
            validator.sanitizedPhoneNumberStringFromString(number, country).value_or("");
        // Closes the circle: the cleaned international form must lead back to the country it was
        // made for, and not to another one that shares the calling code.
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

namespace payment {
namespace {

using testing::CapturedLog;
using testing::phoneFixtures;
using testing::sampleSpec;
using testing::shippedPackageBundle;

// Builds the spec from inline JSON, for rules that the sample spec does not have.
std::shared_ptr<KLVJSSignupPhoneSpec> specOf(const char* json) {
    return KLVJSSignupPhoneSpec::initWithJson(Json::parse(json));
}

TEST(PhoneCountryDetectionTest, FirstCountryInTheGivenOrderWins) {
    // Both countries share the calling code 1 and accept the same numbers.
    const char* rule = R"({"country_code": "%s", "country_prefix": "1",
        "international_dial_prefix": "011", "national_trunk": "1",
        "mobile_prefix_regex": "[2-9][0-9]{2}", "subscriber_number_length_min": 7,
        "subscriber_number_length_max": 7})";
    auto ruleFor = [&](const char* code) {
        // Works on a copy, so the template keeps its placeholder for the next call.
        std::string text = rule;
        return text.replace(text.find("%s"), 2, code);
    };
    // Run in both orders, so a result that came from sorting the codes would fail in one of them.
    // The number fits both rules: 212 matches the mobile prefix and 5550100 has the required 7
    // digits.
    for (auto [first, second] : {std::pair{"us", "ca"}, std::pair{"ca", "us"}}) {
        std::string json = "{\"local_country\": " + ruleFor(first) + ", \"countries\": [" +
                           ruleFor(first) + ", " + ruleFor(second) + "]}";
        // Offers no usable rules file, so the rules can only come from the spec.
        platform::Bundle none(phoneFixtures() / "broken");
        ZUDPhoneNumberValidator validator(specOf(json.c_str()), none);
        // Repeated calls must give the same country as the first.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(validator.validCountryCodeForPhoneNumberStringFromString("+1 212 555 0100"),
                      first);
        }
    }
}

TEST(PhoneRulesFileTest, MissingOrUnusableFileLeavesNoRulesWithOneLogLine) {
    platform::test::TempDir empty;
    platform::test::TempDir wrongRecord;
    // Readable JSON without a usable rule, as opposed to a missing file and the broken one.
    std::ofstream(wrongRecord.path() / "phonespec.json") << R"({"countries": []})";
    for (const auto& folder : {empty.path(), phoneFixtures() / "broken", wrongRecord.path()}) {
        SCOPED_TRACE(folder.string());
        platform::Bundle resources(folder);
        ZUDPhoneNumberValidator validator(nullptr, resources);
        // Starts after the validator was built and still sees the line, so the file is read on
        // first use and not in the constructor. Three calls follow but one line is expected: the
        // failed load is not tried again.
        CapturedLog log;
        EXPECT_FALSE(validator.isValidPhoneNumberStringFromString("+49 151 1234567", "de"));
        EXPECT_FALSE(validator.isValidPhoneNumberString("+49 151 1234567"));
        EXPECT_TRUE(validator.phoneNumberValidatorRules().empty());
        ASSERT_EQ(CapturedLog::lines().size(), 1u);
        EXPECT_NE(CapturedLog::lines()[0].find("phonespec.json"), std::string::npos);
    }
}

TEST(PhoneRunawayPatternTest, NeverValidatesAndIsLoggedOnce) {
    platform::test::TempDir empty;
    platform::Bundle none(empty.path());
    ZUDPhoneNumberValidator validator(sampleSpec(), none);
    std::string number = "00999" + std::string(28, '0');
    CapturedLog log;
    // Six calls meet the same pattern, three through validation and three through country
    // detection, and only the first may log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(validator.isValidPhoneNumberStringFromString(number, "xx"));
        EXPECT_FALSE(validator.validCountryCodeForPhoneNumberStringFromString(number));
    }
    EXPECT_EQ(CapturedLog::lines().size(), 1u);
}

TEST(PhoneRulesFileTest, ThreeCharactersAreNeverAValidNumber) {
    platform::Bundle shipped(shippedPackageBundle());
    ZUDPhoneNumberValidator validator(nullptr, shipped);
    for (const auto& [country, rule] : validator.phoneNumberValidatorRules()) {
        // Covers a bare national start, a bare calling code, a dial prefix with one digit, and a
        // text in which the blank is one of the three characters.
        for (const char* number : {"151", "+49", "007", "1 2"}) {
            EXPECT_FALSE(validator.isValidPhoneNumberStringFromString(number, country))
                << country << " " << number;
        }
    }
    EXPECT_FALSE(validator.validCountryCodeForPhoneNumberStringFromString("+33"));
}

struct AlertCase {
    const char* number;
    bool isReceipt;
    // The ending of the text keys: empty for a number abroad, and the domestic one for a number of
    // the user's own country.
    const char* suffix;
};

class PhoneAlertTest : public ::testing::Test {
protected:
    void TearDown() override { ZUDPhoneNumberValidator::setMerchantCountryCodeSource(nullptr); }

    // Mirrors the fixture texts, which consist of the language and their own key, so a comparison
    // shows both which text was picked and from which language.
    static std::string key(const char* language, const char* name, const char* suffix) {
        return std::string(language) + " ZUDPaymentSendTextVerifyPhoneAlert" + name + suffix;
    }
};

TEST_F(PhoneAlertTest, DomesticOrPlainTextsNameTheCountryInTheDeviceLanguage) {
    const char* domestic = "-NoInternationDialPrefix";
    // What counts is the country reached, not how it is dialled: +49 gets the domestic texts just
    // like 0151, because the user's country is Germany.
    const AlertCase cases[] = {
        {"0151 1234567", true, domestic},        // dialled at home
        {"+49 (0)151 1234567", false, domestic}, // abroad, but with the own country's code
        {"0044 7911 123456", true, ""},          // abroad, to another country
        {" +44 7911 123456", false, ""},
    };
    struct Language {
        std::vector<std::string> languages;
        const char* tag;
        const char* germany;
        // Languages may place the two values differently, so the arguments must be filled in by
        // position and not in the order they are passed.
        const char* order; // how the message places number (N) and country (C)
    };
    for (const Language& lang : {Language{{"en"}, "en", "Germany", "NC"},
                                 Language{{"de", "en"}, "de", "Deutschland", "CN"}}) {
        platform::Bundle texts(phoneFixtures() / "alerts", lang.languages);
        ZUDPhoneNumberValidator validator(sampleSpec(), texts);
        for (const AlertCase& c : cases) {
            SCOPED_TRACE(std::string(lang.tag) + " " + c.number);
            auto alert = validator.alertViewForPhoneNumberString(c.number, c.isReceipt);
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), key(lang.tag, "Title", c.suffix));
            std::string n = c.number;
            // The user's country even for the British numbers: the message does not name the
            // country being dialled.
            std::string country = lang.germany;
            // For German and 0151 1234567 this gives "Deutschland|0151 1234567", for English "0151
            // 1234567|Germany".
            std::string args = lang.order[0] == 'N' ? n + "|" + country : country + "|" + n;
            EXPECT_EQ(alert->message(),
                      key(lang.tag, c.isReceipt ? "MessageReceipt" : "MessageVISA", c.suffix) +
                          "|" + args);
            ASSERT_EQ(alert->numberOfButtons(), 2);
            // Button 0 is both Edit and the cancel button, so dismissing the alert leads back to
            // editing; only button 1 confirms.
            EXPECT_EQ(alert->cancelButtonIndex(), 0);
            EXPECT_EQ(alert->buttonTitleAtIndex(0), key(lang.tag, "ButtonEdit", c.suffix));
            EXPECT_EQ(alert->buttonTitleAtIndex(1), key(lang.tag, "ButtonConfirm", c.suffix));
            EXPECT_FALSE(alert->delegate());
        }
    }
}

TEST_F(PhoneAlertTest, WithoutAUserCountryTheNameIsEmpty) {
    auto spec = sampleSpec();
    // No merchant source is set either, so no user country remains and the message ends in an
    // empty name after the last bar.
    spec->setLocalPhoneValidationRule(nullptr);
    platform::Bundle texts(phoneFixtures() / "alerts", {"en"});
    ZUDPhoneNumberValidator validator(spec, texts);
    auto alert = validator.alertViewVISAForPhoneNumberString("0151 1234567");
    EXPECT_EQ(alert->message(),
              "en ZUDPaymentSendTextVerifyPhoneAlertMessageVISA-NoInternationDialPrefix|"
              "0151 1234567|");
    // The country's name needs no phone rule: the sample spec has none for AT, yet Austria is
    // named. Without that rule +43 is not recognised as the user's own code, so the text without
    // the domestic ending is used.
    ZUDPhoneNumberValidator::setMerchantCountryCodeSource([] { return std::string("AT"); });
    alert = validator.alertViewReceiptForPhoneNumberString("+43 664 1234567");
    EXPECT_EQ(alert->message(), "en ZUDPaymentSendTextVerifyPhoneAlertMessageReceipt|"
                                "+43 664 1234567|Austria");
}

TEST_F(PhoneAlertTest, ShippedTextsInGerman) {
    // Uses the package's real texts, so this also fails when a shipped translation loses or swaps
    // its placeholders.
    platform::Bundle german(shippedPackageBundle(), {"de", "en"});
    ZUDPhoneNumberValidator validator(sampleSpec(), german);
    auto alert = validator.alertViewReceiptForPhoneNumberString("0151 1234567");
    EXPECT_EQ(alert->title(), "Telefonnummer prüfen");
    EXPECT_EQ(alert->message(), "0151 1234567 sieht nicht nach einer Mobilnummer in Deutschland "
                                "aus. Den Beleg trotzdem senden?");
}

} // namespace
} // namespace payment
