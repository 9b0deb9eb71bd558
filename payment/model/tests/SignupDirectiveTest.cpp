/*
 * Checks directives from both sources, JSON and the factory functions, and the values derived from
 * their action, screen_ref and params. A member of the wrong kind or an unusable number does not
 * refuse the directive; it reads as unset or zero. Two tests change one param and then read its
 * neighbour, since a setter must leave the other params alone.
 */
#include "payment/model/KLVJSSignupDirective.h"

#include "FixtureFile.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(SignupDirective, StaticScreenTypeFollowsActionAndLowerCasedRef) {
    const Json cases = testing::fixtureJson("directives", "static_screens.json");
    ASSERT_TRUE(cases.is_array());
    for (const Json& entry : cases) {
        SCOPED_TRACE(entry["case"].get<std::string>());
        auto directive = KLVJSSignupDirective::initWithJson(entry["directive"]);
        ASSERT_NE(directive, nullptr);
        // The fixture holds the enum value as a number, so renumbering KLVStaticScreenType means
        // changing the fixture too.
        EXPECT_EQ(static_cast<int>(directive->staticScreenType()), entry["type"].get<int>());
    }
}

TEST(SignupDirective, MembersOfTheWrongKindAreLeftUnset) {
    auto directive =
        KLVJSSignupDirective::initWithJson(testing::fixtureJson("directives", "wrong_kinds.json"));
    ASSERT_NE(directive, nullptr);
    EXPECT_FALSE(directive->action());
    EXPECT_FALSE(directive->urlString());
    EXPECT_EQ(directive->params(), nullptr);
    EXPECT_EQ(directive->passThroughParams(), nullptr);
    // The four strings are written as empty strings even when unset, whereas unset params and
    // pass-through params are left out.
    EXPECT_EQ(directive->proxyForJson(),
              Json({{"action", ""}, {"url", ""}, {"method", ""}, {"screen_ref", ""}}));
}

TEST(SignupDirective, DashboardDirectiveCarriesItsAddress) {
    auto withoutURL = KLVJSSignupDirective::directiveDashboardWithURLString(std::nullopt);
    // Without an address there are no params at all, rather than params with an empty url. The
    // screen type is unaffected, as it follows the action and the ref.
    EXPECT_EQ(withoutURL->params(), nullptr);
    EXPECT_EQ(withoutURL->staticScreenType(), KLVStaticScreenType::Dashboard);
    EXPECT_FALSE(withoutURL->directiveURL());

    auto url = platform::URL::fromString("https://dashboard.example.com/account?x=1");
    ASSERT_TRUE(url);
    auto directive = KLVJSSignupDirective::directiveDashboardWithURL(*url);
    EXPECT_EQ(directive->action(), "open_static_screen");
    EXPECT_EQ(directive->screenRef(), "dashboard");
    ASSERT_TRUE(directive->directiveURL());
    EXPECT_EQ(directive->directiveURL()->absoluteString(), url->absoluteString());
}

TEST(SignupDirective, DirectiveURLNeedsADashboardAndANonEmptyString) {
    // Each case breaks one condition only: the first two have the right action and screen but an
    // empty or numeric url, the third has the wrong screen and the fourth the wrong action.
    const Json cases = Json::array({
        {{"action", "open_static_screen"}, {"screen_ref", "dashboard"}, {"params", {{"url", ""}}}},
        {{"action", "open_static_screen"}, {"screen_ref", "dashboard"}, {"params", {{"url", 5}}}},
        {{"action", "open_static_screen"},
         {"screen_ref", "signup_screen"},
         {"params", {{"url", "https://example.com"}}}},
        {{"action", "open_screen"},
         {"screen_ref", "dashboard"},
         {"params", {{"url", "https://example.com"}}}},
    });
    for (const Json& json : cases) {
        auto directive = KLVJSSignupDirective::initWithJson(json);
        ASSERT_NE(directive, nullptr);
        EXPECT_FALSE(directive->directiveURL()) << json.dump();
    }
}

TEST(SignupDirective, AdyenResultsActionIsComparedExactly) {
    auto made = KLVJSSignupDirective::directiveAdyenResults();
    EXPECT_TRUE(made->isDirectiveAdyenResults());
    EXPECT_EQ(made->method(), "send_adyen_response");
    // This action is compared as written, capitals included, unlike the ref of a static screen.
    auto read = KLVJSSignupDirective::initWithJson(Json{{"action", "Adyen_Result"}});
    EXPECT_FALSE(read->isDirectiveAdyenResults());
    EXPECT_EQ(KLVJSSignupDirective::directiveDismiss()->action(), "dismiss");
}

TEST(SignupDirective, FirmwareUpdateInfoTravelsBesideTheOtherParams) {
    auto info = std::make_shared<NRVJSONObject>();
    auto directive = KLVJSSignupDirective::directiveFirmwareUpdate(info);
    EXPECT_EQ(directive->staticScreenType(), KLVStaticScreenType::FirmwareUpdate);
    // Compares pointers: the object handed in comes back itself, not a copy of it.
    EXPECT_EQ(directive->firmwareUpdateInfo(), info);

    // Set before the firmware info is cleared, so that a setter which dropped all params would
    // show: 7 has to remain.
    directive->setAnalyticsScreen(7);
    directive->setFirmwareUpdateInfo(nullptr);
    EXPECT_EQ(directive->firmwareUpdateInfo(), nullptr);
    EXPECT_EQ(directive->analyticsScreen(), 7u);
}

TEST(SignupDirective, AnalyticsScreenReadsOnlyNumbers) {
    // The number is given as text, which is not converted, so the first reading is 0 and not 7.
    const Json params = {{"boxed_analytics_enum", "7"}, {"other", 1}};
    auto directive = KLVJSSignupDirective::initWithJson(Json{{"params", params}});
    EXPECT_EQ(directive->analyticsScreen(), 0u);

    const Json before = *directive->params();
    // Puts 12 in place of the text value and must leave the neighbouring key at 1.
    directive->setAnalyticsScreen(12);
    EXPECT_EQ(directive->analyticsScreen(), 12u);
    EXPECT_EQ((*directive->params())["other"], 1);
    EXPECT_EQ(before, params);

    // A negative number and one far too large for an integer both read as 0. In C++, converting
    // 1e300 straight to an integer type is undefined, so the range has to be checked first.
    directive->setParams(Json{{"boxed_analytics_enum", -3}});
    EXPECT_EQ(directive->analyticsScreen(), 0u);
    directive->setParams(Json{{"boxed_analytics_enum", 1e300}});
    EXPECT_EQ(directive->analyticsScreen(), 0u);
}

TEST(SignupDirective, ParamsMutableCopyOfNoParamsIsAnEmptyObject) {
    KLVJSSignupDirective directive;
    // A caller gets an object to add keys to even when no params were ever set.
    EXPECT_EQ(directive.paramsMutableCopy(), Json::object());
}

} // namespace
} // namespace payment
