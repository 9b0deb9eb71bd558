/*
 * Checks the links, settings and header text that come out of a payment environment's texts, the
 * current locale and stored defaults. The locale is shared state, so each test that depends on it
 * holds a LocaleScope before it builds a link and keeps it through the comparison. The link tests
 * go through testEnvironment and vary the dashboard text, while the production test stores its
 * settings in a UserDefaults file inside a temporary directory.
 */
#include "payment/webservice/CurrentLocale.h"
#include "payment/webservice/KLVCashierWebServiceConfiguration.h"
#include "payment/webservice/tests/LocaleScope.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

using namespace payment;
using payment::test::LocaleScope;

namespace {

// Dereferences the factory's result without a check, so pass a dashboard text the factory accepts;
// for a refused text there would be no value to copy.
KLVCashierWebServiceConfiguration testEnvironment(const char* dashboard) {
    return *KLVCashierWebServiceConfiguration::webServiceConfigurationWithName(
        "Test", "https://api.test/api/", "https://web.test/", "https://txg.test", dashboard, 3);
}

} // namespace

TEST(Environment, AnEmptyTextMakesNoConfiguration) {
    // Just the website is empty here, so the refusal can be put down to that one text.
    EXPECT_FALSE(KLVCashierWebServiceConfiguration::webServiceConfigurationWithName(
        "Test", "https://a/api/", "", "https://t", "https://d", 1));
    EXPECT_EQ(testEnvironment("https://dash.test").description(),
              "\n= Test =\ntriangle: https://api.test/api/\nwebsite:  https://web.test/\n"
              "txg node: https://txg.test\ndashboard: https://dash.test\n");
}

TEST(Environment, DashboardLinks) {
    LocaleScope locale("de_AT.UTF-8");
    auto environment = testEnvironment("https://dash.test");
    // The links are computed while this array is initialised, which is why the locale has to be in
    // place first. Latitude 91 lies outside -90 to 90, so its link carries no ll, while 48.2 is
    // written with seven decimals. An empty code drops the c parameter, and in "a+b/c" the plus
    // becomes %2B and the slash %2F.
    struct Case {
        std::string link;
        std::string expected;
    } cases[] = {
        {environment.dashboardURLForCountryCode("AT", "T"),
         "https://dash.test/de-at/account/business?in_app&c=T"},
        {environment.dashboardURLForCountryCode("AT", "a+b/c"),
         "https://dash.test/de-at/account/business?in_app&c=a%2Bb%2Fc"},
        {environment.dashboardURLForCountryCode(std::nullopt, ""),
         "https://dash.test/de-at/account/business?in_app"},
        {environment.dashboardURLForSignupWithLatitude(91, 10),
         "https://dash.test/de-at/create-account-apps?in_app&c=KLV_OTP"},
        {environment.dashboardURLForSignupWithLatitude(48.2, 16.37),
         "https://dash.test/de-at/create-account-apps?in_app&ll=48.2000000,16.3700000&c=KLV_OTP"},
        {environment.dashboardURLForEmployeeManagement(),
         "https://dash.test/de-at/employees?in_app&c=KLV_OTP"},
        {environment.dashboardURLForReferralType(7),
         "https://dash.test/de-at/referrals?in_app&c=KLV_OTP&referral_app_source=unknown"},
        {environment.dashboardURLForReferralType(2),
         "https://dash.test/de-at/referrals?in_app&c=KLV_OTP&referral_app_source=account_banner"},
        {testEnvironment("https://dash.test/").urlForResetPassword(),
         "https://dash.test/reset_password/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.link, c.expected);
    }
}

TEST(Environment, ALocaleWithoutCountryFallsBackToGB) {
    // With no country in the locale the path segment becomes fr-gb. The dashboard text ends in a
    // slash here, and the join must not double it.
    LocaleScope locale("fr");
    EXPECT_EQ(testEnvironment("https://dash.test/").dashboardURLForEmployeeManagement(),
              "https://dash.test/fr-gb/employees?in_app&c=KLV_OTP");
}

TEST(Environment, ProductionHostsPinsAndDomainsAreSettings) {
    LocaleScope locale("pt_BR.UTF-8");
    platform::test::TempDir dir;
    platform::UserDefaults defaults(dir / "defaults.json");
    // Built before anything is stored under paymentEnvironment, so it shows what production falls
    // back to.
    auto placeholder =
        KLVCashierWebServiceConfiguration::webServiceConfigurationForProductionEnv(defaults);
    EXPECT_EQ(placeholder.name(), "Production");
    EXPECT_EQ(placeholder.configurationIndex(), 0);
    EXPECT_TRUE(placeholder.pinnedFingerprints().empty()) << "no server is trusted without pins";

    // Must be stored before the second factory call below.
    defaults.setObject({{"triangle", "https://api.bank.test/api/"},
                        {"pins", {"AA BB"}},
                        {"domains", {{"br", "pay.bank.test.br"}}},
                        {"defaultDomain", "pay.bank.test"}},
                       "paymentEnvironment");
    auto production =
        KLVCashierWebServiceConfiguration::webServiceConfigurationForProductionEnv(defaults);
    EXPECT_EQ(production.triangleURL(), "https://api.bank.test/api/");
    EXPECT_EQ(production.trust().chainFingerprints, std::vector<std::string>{"AA BB"});
    EXPECT_EQ(production.kelvoDomainForCountryCode("br"), "pay.bank.test.br");
    // US has no entry in domains and nullopt names no country, so both get defaultDomain.
    EXPECT_EQ(production.kelvoDomainForCountryCode("US"), "pay.bank.test");
    EXPECT_EQ(production.kelvoDomainForCountryCode(std::nullopt), "pay.bank.test");
    // The stored key is lower-case br, yet the upper-case BR finds it; lang and locale come from
    // the pt_BR scope.
    EXPECT_EQ(production.urlForSupportForCountryCode("BR"),
              "https://pay.bank.test.br/support?lang=pt&locale=pt_BR");
    // No country is passed, so the Brazilian host and anchor follow from the locale.
    EXPECT_EQ(production.urlForFeeCalculator(),
              "https://pay.bank.test.br/pricing?app#brazil-calculator");
}

TEST(Environment, AcceptLanguageNamesThePreferredLanguageAndTheLocale) {
    {
        // The preference list "fr:de" overrides the locale's own German: its first entry leads the
        // header, and de-AT follows with the lower weight 0.8.
        LocaleScope locale("de_AT.UTF-8", "fr:de");
        EXPECT_EQ(CurrentLocale::acceptLanguageHeaderField(), "fr, de-AT;q=0.8");
        EXPECT_EQ(CurrentLocale::klv_preferredLanguage(), "fr");
    }
    // The C locale names neither language nor country, so English and en-US stand in.
    LocaleScope posix("C");
    EXPECT_EQ(CurrentLocale::acceptLanguageHeaderField(), "en, en-US;q=0.8");
    EXPECT_EQ(CurrentLocale::klv_preferredLanguage(), "en");
}
