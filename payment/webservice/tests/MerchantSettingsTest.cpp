/*
 * Checks how a login answer becomes a settings object and what that object then says about
 * features, tips, limits, locale and stored values. Most tests merge a small patch over a fixture,
 * build the object with initWithJson and compare one answer per table row, so a row shows just
 * what differs from the complete login. Creation also posts the reader mask through the
 * process-wide notification centre, so an observer has to exist before the object is built. The
 * locale tests likewise set the process's default locale first and restore it afterwards.
 */
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/tests/SettingsFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace payment {
namespace {

using testing::decimal;
using testing::ReaderMaskNotifications;
using testing::ScopedDefaultLocale;
using testing::settingsFixture;

// Gives null when the answer is refused, so tests that patch the business or settings assert the
// result first where that matters. The parsed answer is gone on return; the object has to manage
// without it.
std::shared_ptr<NRVCashierUserDefaults> fromFixture(const Json& patch = Json::object()) {
    const Json answer = settingsFixture("login.json", patch);
    return NRVCashierUserDefaults::initWithJson(&answer);
}

TEST(MerchantSettingsTest, ReadsTheLoginAnswer) {
    const auto defaults = fromFixture();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->currencyCode(), "EUR");
    EXPECT_EQ(defaults->countryCode(), "DE");
    EXPECT_EQ(defaults->merchantCode(), "MK7QX2");
    EXPECT_EQ(defaults->userAliasName(), "Kaffee Rösterei");
    EXPECT_EQ(defaults->userDetails()->firstName(), "Ada");
    EXPECT_EQ(defaults->bankDetails()->ibanCode(), "DE89370400440532013000");
    // The preference without an id is dropped, the others kept in order.
    ASSERT_EQ(defaults->privateCheckoutPreferences().size(), 2u);
    EXPECT_EQ(defaults->privateCheckoutPreferences()[1]->title(), "PIN reader");
    EXPECT_TRUE(defaults->displayPricesIncludingVAT());
    EXPECT_EQ(defaults->userAliasFontName(), "HoeflerText-Italic");
    EXPECT_EQ(defaults->userAliasFont(), platform::ui::Font("HoeflerText-Italic", 21));
    EXPECT_TRUE(defaults->isPrintingSupported());
    EXPECT_FALSE(defaults->isEmployeeManagementSupported());
}

// `made` stands for two expectations: an object is returned, and one reader-mask notification is
// posted.
struct CreationCase {
    const char* name;
    const char* fixture;
    Json patch;
    bool made;
};

// The currency code decides. Settings, user or bank of the wrong type don't prevent creation,
// while "EURO" with its four letters does. Removing the business takes the nested currency with it
// and is refused as well.
TEST(MerchantSettingsTest, IsMadeOnlyForAThreeLetterCurrency) {
    const CreationCase cases[] = {
        {"complete answer", "login.json", Json::object(), true},
        {"settings not an object", "login.json", {{"settings", "ON"}}, true},
        {"refused user and bank", "login.json", {{"user", 3}, {"bank", "x"}}, true},
        {"two-letter currency", "short-currency.json", Json::object(), false},
        {"four-letter currency", "login.json",
         Json::parse(R"({"business": {"country": {"currency": {"code": "EURO"}}}})"), false},
        {"no business", "login.json", {{"business", nullptr}}, false},
    };
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be registered before initWithJson, because the notification is posted during
        // creation. A new observer in each round also starts the count at zero.
        ReaderMaskNotifications notifications;
        const Json answer = settingsFixture(c.fixture, c.patch);
        const auto defaults = NRVCashierUserDefaults::initWithJson(&answer);
        EXPECT_EQ(defaults != nullptr, c.made);
        EXPECT_EQ(notifications.posted.size(), c.made ? 1u : 0u);
    }
    EXPECT_EQ(NRVCashierUserDefaults::initWithJson(nullptr), nullptr);
}

// Merging an array replaces the whole settings object, so nothing of the fixture's settings is
// left. The font name is there all the same, which shows that it is added on creation and not
// merely copied from the settings.
TEST(MerchantSettingsTest, SettingsThatAreNoObjectLeaveAnEmptyDictionaryWithTheFontName) {
    const auto defaults = fromFixture({{"settings", Json::array({1, 2})}});
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->dictionaryRepresentation(), Json({{"font_name", "HoeflerText-Italic"}}));
}

struct ElvCase {
    const char* name;
    Json business;
    std::optional<std::string> text;
};

// Business name, first address line and city are required: without one of them, or with an empty
// name, there is no text at all. The second line and the post code are optional and take their
// separators with them, so without both the text is "Kaffee Rösterei, Hauptstr. 1, Berlin " and
// has no doubled comma or blank.
TEST(MerchantSettingsTest, DirectDebitTextEndsWithOneBlank) {
    const ElvCase cases[] = {
        {"full address", Json::object(), "Kaffee Rösterei, Hauptstr. 1, Hinterhaus, 10115 Berlin "},
        {"no second line",
         {{"address_line_2", nullptr}},
         "Kaffee Rösterei, Hauptstr. 1, 10115 Berlin "},
        {"no post code",
         {{"address_line_2", nullptr}, {"post_code", nullptr}},
         "Kaffee Rösterei, Hauptstr. 1, Berlin "},
        {"no city", {{"city", nullptr}}, std::nullopt},
        {"empty business name", {{"business_name", ""}}, std::nullopt},
        {"no first line", {{"address_line_1", nullptr}}, std::nullopt},
    };
    for (const ElvCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto defaults = fromFixture({{"business", c.business}});
        ASSERT_NE(defaults, nullptr);
        EXPECT_EQ(defaults->merchantNameAndAdressForELV(), c.text);
    }
}

struct FeatureCase {
    Json value;
    NRVFeatureState state;
};

// Case is ignored but nothing is trimmed: "enforced" matches, "ENFORCED " with its trailing blank
// doesn't. Unknown words, numbers, flags and a missing value all end as Unavailable, so a feature
// is never switched on by a value of the wrong type.
TEST(MerchantSettingsTest, FeatureStatesAreReadUpperCased) {
    const FeatureCase cases[] = {
        {"ON", NRVFeatureStateOn},
        {"on", NRVFeatureStateOn},
        {"Off", NRVFeatureStateOff},
        {"enforced", NRVFeatureStateEnforced},
        {"ENFORCED ", NRVFeatureStateUnavailable},
        {"UNAVAILABLE", NRVFeatureStateUnavailable},
        {"YES", NRVFeatureStateUnavailable},
        {1, NRVFeatureStateUnavailable},
        {true, NRVFeatureStateUnavailable},
        {nullptr, NRVFeatureStateUnavailable},
    };
    for (const FeatureCase& c : cases) {
        // The rows have no name, so the JSON value itself labels a failure.
        SCOPED_TRACE(c.value.dump());
        const auto defaults = fromFixture({{"settings", {{"barcode_scanner", c.value}}}});
        EXPECT_EQ(defaults->stateForFeatureType(NRVFeatureTypeBarcodeScanner), c.state);
    }
    const auto defaults = fromFixture();
    EXPECT_EQ(defaults->stateForFeatureType(NRVFeatureTypeCashPayment), NRVFeatureStateOn);
    // A raw number cast to the feature type is answered with Unavailable too.
    EXPECT_EQ(defaults->stateForFeatureType(static_cast<NRVFeatureType>(8)),
              NRVFeatureStateUnavailable);
}

// In `sorted`, nullopt means the rates were refused or missing, while an empty vector means a
// valid list without rates.
struct TipCase {
    const char* name;
    Json rates;
    std::optional<std::vector<Decimal>> sorted;
};

TEST(MerchantSettingsTest, TipRatesAreSortedDecimalsWrittenWithAFraction) {
    const TipCase cases[] = {
        {"fractions", Json::parse("[0.1, 0.05]"), std::vector{decimal("0.05"), decimal("0.1")}},
        {"exponent", Json::parse("[1.5e-1, 0.125]"),
         std::vector{decimal("0.125"), decimal("0.15")}},
        {"whole numbers", Json::parse("[10, 15]"), std::nullopt},
        {"one whole number", Json::parse("[0.1, 15]"), std::nullopt},
        {"a text member", Json::parse(R"([0.1, "0.2"])"), std::nullopt},
        {"not an array", "0.1", std::nullopt},
        {"missing", nullptr, std::nullopt},
        {"empty", Json::array(), std::vector<Decimal>{}},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto defaults = fromFixture({{"settings", {{"tip_rates", c.rates}}}});
        EXPECT_EQ(defaults->tippingPreferenceRates(), c.sorted);
    }
}

// Numbers and numeric texts are both read, "250.50" as 250.50. Zero and negative amounts give no
// limit instead of a limit that would block each checkout, and a flag is not taken for the number
// 1.
TEST(MerchantSettingsTest, TheCheckoutLimitIsAPositiveAmountGivenAsANumberOrAText) {
    const struct {
        const char* name;
        Json limit;
        std::optional<Decimal> amount;
    } cases[] = {
        {"whole number", 5000, decimal("5000")}, {"fraction", 49.99, decimal("49.99")},
        {"text", "250.50", decimal("250.50")},   {"zero", 0, std::nullopt},
        {"negative", "-1", std::nullopt},        {"not a number", "lots", std::nullopt},
        {"a flag", true, std::nullopt},          {"an object", {{"amount", 5}}, std::nullopt},
        {"missing", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto defaults = fromFixture({{"settings", {{"max_checkout_amount", c.limit}}}});
        EXPECT_EQ(defaults->maximumCheckoutAmount(), c.amount);
    }
}

// An empty `selectedTitle` goes with a reader mask of 0: nothing is selected.
struct SelectionCase {
    const char* name;
    Json settings;
    Json business;
    std::optional<std::string> selectedTitle;
    unsigned long readerMask;
    std::string merchantCode;
};

// A preference is selected when reader payment is on or enforced and the id is a number that
// matches one. The decimal 1.0 finds the card reader with mask 2, but the text "2" finds nothing.
// A missing merchant code is sent as "unknown" and leaves the selection alone.
TEST(MerchantSettingsTest, NotifiesTheSelectedPreferencesReaderMask) {
    const SelectionCase cases[] = {
        {"on", Json::object(), Json::object(), "PIN reader", 9, "MK7QX2"},
        {"enforced, id as decimal",
         {{"reader_payment", "ENFORCED"}, {"checkout_preference_id", 1.0}},
         Json::object(),
         "Card reader",
         2,
         "MK7QX2"},
        {"reader payment off",
         {{"reader_payment", "OFF"}},
         Json::object(),
         std::nullopt,
         0,
         "MK7QX2"},
        {"id as text",
         {{"checkout_preference_id", "2"}},
         Json::object(),
         std::nullopt,
         0,
         "MK7QX2"},
        {"unknown id", {{"checkout_preference_id", 7}}, Json::object(), std::nullopt, 0, "MK7QX2"},
        {"no merchant code",
         Json::object(),
         {{"merchant_code", nullptr}},
         "PIN reader",
         9,
         "unknown"},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderMaskNotifications notifications;
        const auto defaults = fromFixture({{"settings", c.settings}, {"business", c.business}});
        ASSERT_NE(defaults, nullptr);
        const auto selected = defaults->selectedCheckoutPreference();
        EXPECT_EQ(selected ? selected->title() : std::nullopt, c.selectedTitle);
        // One notification is expected even when nothing is selected, so listeners also learn of a
        // mask of 0. The assertion guards the reads of the first entry.
        ASSERT_EQ(notifications.posted.size(), 1u);
        EXPECT_EQ(notifications.posted[0].readerMask, c.readerMask);
        EXPECT_EQ(notifications.posted[0].merchantCode, c.merchantCode);
    }
}

struct SwitchCase {
    const char* name;
    Json settings;
    bool canChange;
    bool terminalMode;
    bool hasPreferences;
};

// The choice can be changed when cash, mobile or reader payment is plainly ON or OFF; ENFORCED and
// UNAVAILABLE leave nothing to choose. Terminal mode holds unless advanced mode is on or enforced.
// Checkout preferences are given out with reader payment on or enforced.
TEST(MerchantSettingsTest, FeatureQuestionsFollowTheSwitches) {
    const Json allUnavailable = {{"cash_payment", "UNAVAILABLE"},
                                 {"mobile_payment", "UNAVAILABLE"},
                                 {"reader_payment", "UNAVAILABLE"},
                                 {"advanced_mode", nullptr}};
    // Works on a copy, so each row differs from the all-unavailable base by a single switch.
    const auto with = [&allUnavailable](const Json& patch) {
        Json settings = allUnavailable;
        settings.merge_patch(patch);
        return settings;
    };
    const SwitchCase cases[] = {
        {"nothing to choose", allUnavailable, false, true, false},
        {"cash off", with({{"cash_payment", "OFF"}}), true, true, false},
        {"mobile on", with({{"mobile_payment", "ON"}}), true, true, false},
        {"reader on, two preferences", with({{"reader_payment", "ON"}}), true, true, true},
        {"reader enforced", with({{"reader_payment", "ENFORCED"}}), false, true, true},
        {"advanced mode on", with({{"advanced_mode", "on"}}), false, false, false},
        {"advanced mode enforced", with({{"advanced_mode", "ENFORCED"}}), false, false, false},
        {"advanced mode off", with({{"advanced_mode", "OFF"}}), false, true, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json answer = settingsFixture("login.json");
        // Assigned, not merged: switches from the fixture would otherwise remain and blur which
        // one caused the answer.
        answer["settings"] = c.settings;
        const auto defaults = NRVCashierUserDefaults::initWithJson(&answer);
        EXPECT_EQ(defaults->canChangeCheckoutPreferences(), c.canChange);
        EXPECT_EQ(defaults->isTerminalModeEnabled(), c.terminalMode);
        EXPECT_EQ(defaults->checkoutPreferences().has_value(), c.hasPreferences);
    }
}

// The patch changes country and currency together. The country code is in lower case, so a yes
// doesn't depend on upper-case spelling.
TEST(MerchantSettingsTest, FeeCalculatorOnlyForBrazil) {
    EXPECT_FALSE(fromFixture()->isFeeCalculatorSupported());
    const auto brazil = fromFixture(Json::parse(
        R"({"business": {"country": {"iso_code": "br", "currency": {"code": "BRL"}}}})"));
    EXPECT_TRUE(brazil->isFeeCalculatorSupported());
}

struct LocaleCase {
    const char* current;
    Json country;
    std::string locale;
    const char* formatted;
};

// The language comes from the current locale, the country from the merchant. The currency is added
// when the country changes: en_US with a German merchant becomes en_DE@currency=EUR, while de_DE
// already fits and stays as it is. An empty country patch keeps the fixture's DE and EUR.
TEST(MerchantSettingsTest, LocaleTakesTheMerchantsCountryAndCurrency) {
    const LocaleCase cases[] = {
        {"en_US", Json::object(), "en_DE@currency=EUR", "€1,234.50"},
        {"de_DE", Json::object(), "de_DE", "1.234,50\u00a0€"},
        {"de_DE",
         {{"iso_code", "CH"}, {"currency", {{"code", "CHF"}}}},
         "de_CH@currency=CHF",
         "CHF\u00a01’234.50"},
        {"en_GB", {{"iso_code", "GB"}, {"currency", {{"code", "GBP"}}}}, "en_GB", "£1,234.50"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.current);
        // Set before the settings are built and asked, and put back at the end of each round so
        // the next row starts from the old default.
        ScopedDefaultLocale current(c.current);
        const auto defaults = fromFixture({{"business", {{"country", c.country}}}});
        EXPECT_EQ(defaults->locale(), c.locale);
        EXPECT_EQ(defaults->newCurrencyFormatter()->stringFromNumber(decimal("1234.5")),
                  c.formatted);
    }
}

// A code that isn't three letters long is ignored and the merchant's own currency used, so "US"
// gives EUR. The dollar amount is written with US$ because the formatter works in the merchant's
// locale, en_DE, and not in en_US.
TEST(MerchantSettingsTest, FormatterTakesAGivenThreeLetterCode) {
    ScopedDefaultLocale current("en_US");
    const auto defaults = fromFixture();
    EXPECT_EQ(defaults->newCurrencyFormatterWithCurrencyCode("USD")->currencyCode(), "USD");
    EXPECT_EQ(defaults->newCurrencyFormatterWithCurrencyCode("US")->currencyCode(), "EUR");
    // Exact decimals: no binary rounding on the way to the text.
    EXPECT_EQ(defaults->newCurrencyFormatterWithCurrencyCode("USD")->stringFromNumber(
                  decimal("0.1") + decimal("0.2")),
              "US$0.30");
}

// Numbers out of range are clamped: 1e300 becomes the largest long long or float, where a plain
// cast to an integer would be undefined. Fractions are cut towards zero, -2.75 to -2. The text
// "12" is not parsed, so it reads as 0 and as no number, but a flag counts as 1.
TEST(MerchantSettingsTest, KeyedAccessReadsNumbersSafely) {
    const auto defaults = fromFixture(
        {{"settings", {{"huge", 1e300}, {"fraction", -2.75}, {"text", "12"}, {"flag", true}}}});
    EXPECT_EQ(defaults->integerForKey("huge"), std::numeric_limits<long long>::max());
    EXPECT_EQ(defaults->floatForKey("huge"), std::numeric_limits<float>::max());
    EXPECT_EQ(defaults->integerForKey("fraction"), -2);
    EXPECT_EQ(defaults->doubleForKey("fraction"), -2.75);
    EXPECT_EQ(defaults->integerForKey("text"), 0);
    EXPECT_EQ(defaults->stringForKey("text"), "12");
    EXPECT_EQ(defaults->numberForKey("text"), std::nullopt);
    EXPECT_TRUE(defaults->boolForKey("flag"));
    EXPECT_EQ(defaults->integerForKey("flag"), 1);

    // A written value is found again under its own type only; asking for a string gives nothing.
    // Storing nullopt or a JSON null both remove the entry, so a later read can't come upon a null
    // value.
    defaults->setInteger(5, "count");
    EXPECT_EQ(defaults->objectForKey("count", ValueType::number()), Json(5));
    EXPECT_EQ(defaults->objectForKey("count", ValueType::string()), std::nullopt);
    defaults->setObject(std::nullopt, "count");
    EXPECT_EQ(defaults->objectForKey("count"), std::nullopt);
    defaults->setObject(Json(nullptr), "text");
    EXPECT_EQ(defaults->objectForKey("text"), std::nullopt);
}

// The settings section has to be present, so simply dropping all settings from the text wouldn't
// pass. The blank at the end of the ELV line belongs to the direct debit text.
TEST(MerchantSettingsTest, DescriptionKeepsTheTerminalPasswordOut) {
    const std::string text = fromFixture()->description();
    EXPECT_NE(text.find("\nELV name: Kaffee Rösterei, Hauptstr. 1, Hinterhaus, 10115 Berlin "),
              std::string::npos);
    EXPECT_NE(text.find("\nsettings: "), std::string::npos);
    // This text has to follow the fixture: if the password there changes, the search would find
    // nothing whatever description() prints.
    EXPECT_EQ(text.find("s3cr3t-pw"), std::string::npos);
}

} // namespace
} // namespace payment
