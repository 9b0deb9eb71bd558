/*
 * Builds directives inside the app and interprets those that arrive as JSON. The factories fill
 * the same properties the table reads, so both kinds answer the same queries:
 * isStaticScreenDirective() gates staticScreenType(), which in turn gates directiveURL(). The
 * queries work from the current properties and cache nothing. The dashboard address and the
 * analytics code travel inside the params dictionary, while a firmware update's record sits in a
 * member outside the table.
 */
#include "payment/model/KLVJSSignupDirective.h"

#include "payment/model/JsonAccess.h"
#include "payment/model/Keyword.h"

#include <cmath>
#include <utility>

namespace payment {

namespace {

constexpr const char* kActionOpenStaticScreen = "open_static_screen";
constexpr const char* kActionAdyenResult = "adyen_result";
constexpr const char* kParamsKeyURL = "url";

// In the order the names are tried.
constexpr std::pair<const char*, KLVStaticScreenType> kStaticScreens[] = {
    {"cash_payment_screen", KLVStaticScreenType::CashPayment},
    {"activation_screen", KLVStaticScreenType::Activation},
    {"signup_screen", KLVStaticScreenType::Signup},
    {"checkout_preference_screen", KLVStaticScreenType::CheckoutPreference},
    {"dashboard", KLVStaticScreenType::Dashboard},
    {"firmware_update_screen", KLVStaticScreenType::FirmwareUpdate},
};

std::shared_ptr<KLVJSSignupDirective> directiveWithAction(const char* action) {
    auto directive = std::make_shared<KLVJSSignupDirective>();
    directive->setAction(std::string(action));
    return directive;
}

// A JSON number as an unsigned code; numbers outside the range of the code read as 0.
uint64_t unsignedCode(const Json& number) {
    // This test must come first, because is_number_integer() is true for unsigned numbers as well.
    // Read as int64_t, a value such as 2^63 would turn negative and end up as 0.
    if (number.is_number_unsigned()) {
        return number.get<uint64_t>();
    }
    if (number.is_number_integer()) {
        const auto value = number.get<int64_t>();
        return value < 0 ? 0 : static_cast<uint64_t>(value);
    }
    if (number.is_boolean()) {
        return number.get<bool>() ? 1 : 0;
    }
    // The bound is 2^64, the first double too large for uint64_t, and casting a value outside the
    // range is undefined. So 3.9 gives 3, while -1.5 and 2^64 give 0, as does NaN, which fails
    // both comparisons.
    const double value = number.get<double>();
    return value >= 0 && value < 18446744073709551616.0 ? static_cast<uint64_t>(value) : 0;
}

} // namespace

const TablePtr& KLVJSSignupDirective::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<DescriptorTable>(DescriptorTable{
        {"action", D::descriptorForStringWithDefaultWithJsonKey("action", true)},
        {"urlString", D::descriptorForStringWithDefaultWithJsonKey("url", true)},
        {"method", D::descriptorForStringWithDefaultWithJsonKey("method", true)},
        {"screenRef", D::descriptorForStringWithDefaultWithJsonKey("screen_ref", true)},
        {"params", D::descriptorWithJsonKey("params", ValueType::dictionary(), Value(), true)},
        {"passThroughParams",
         D::descriptorWithJsonKey("pass_through_params", ValueType::dictionary(), Value(), true)},
    });
    return table;
}

std::shared_ptr<KLVJSSignupDirective> KLVJSSignupDirective::directiveDismiss() {
    return directiveWithAction("dismiss");
}

// An empty string still counts as given and is stored under "url", but directiveURL() then yields
// none, just as it does without params.
std::shared_ptr<KLVJSSignupDirective>
KLVJSSignupDirective::directiveDashboardWithURLString(const std::optional<std::string>& urlString) {
    auto directive = directiveWithAction(kActionOpenStaticScreen);
    directive->setScreenRef(std::string("dashboard"));
    if (urlString) {
        directive->setParams(Json{{kParamsKeyURL, *urlString}});
    }
    return directive;
}

std::shared_ptr<KLVJSSignupDirective>
KLVJSSignupDirective::directiveDashboardWithURL(const platform::URL& url) {
    return directiveDashboardWithURLString(url.absoluteString());
}

// The update record is not checked: with a null one the directive still reports the FirmwareUpdate
// screen type.
std::shared_ptr<KLVJSSignupDirective>
KLVJSSignupDirective::directiveFirmwareUpdate(RecordPtr updateInfo) {
    auto directive = directiveWithAction(kActionOpenStaticScreen);
    directive->setScreenRef(std::string("firmware_update_screen"));
    directive->setFirmwareUpdateInfo(std::move(updateInfo));
    return directive;
}

std::shared_ptr<KLVJSSignupDirective> KLVJSSignupDirective::directiveAdyenResults() {
    auto directive = directiveWithAction(kActionAdyenResult);
    directive->setMethod(std::string("send_adyen_response"));
    return directive;
}

// Returned by value, so edits do not reach the directive until they are passed to setParams().
Json KLVJSSignupDirective::paramsMutableCopy() const {
    const Json* current = params();
    return current ? *current : Json::object();
}

// Case is ignored, so "Open_Static_Screen" counts too. A missing action is compared as "" and
// fails.
bool KLVJSSignupDirective::isStaticScreenDirective() const {
    return asciiLowercased(action().value_or("")) == kActionOpenStaticScreen;
}

// None has two meanings here: the action is not a static screen one, or the screen ref is missing
// or not in the list.
KLVStaticScreenType KLVJSSignupDirective::staticScreenType() const {
    if (!isStaticScreenDirective()) {
        return KLVStaticScreenType::None;
    }
    const std::string ref = asciiLowercased(screenRef().value_or(""));
    for (const auto& [name, type] : kStaticScreens) {
        if (ref == name) {
            return type;
        }
    }
    return KLVStaticScreenType::None;
}

std::optional<platform::URL> KLVJSSignupDirective::directiveURL() const {
    if (staticScreenType() != KLVStaticScreenType::Dashboard) {
        return std::nullopt;
    }
    // The address comes from "url" inside params, not from the urlString property, which is filled
    // from a top-level key of the same name.
    const Json* current = params();
    const auto url = current ? stringForKey(*current, kParamsKeyURL) : std::nullopt;
    if (!url || url->empty()) {
        return std::nullopt;
    }
    return platform::URL::fromString(*url);
}

uint64_t KLVJSSignupDirective::analyticsScreen() const {
    const Json* current = params();
    const Json* code =
        current ? numberForKey(*current, KLVJSSignupDirectiveParamsKeyAnalyticsEnum) : nullptr;
    return code ? unsignedCode(*code) : 0;
}

// Copying first keeps the other params: {"url": "x"} with screen 7 becomes an object holding both
// "url" and the code 7.
void KLVJSSignupDirective::setAnalyticsScreen(uint64_t screen) {
    Json copy = paramsMutableCopy();
    copy[KLVJSSignupDirectiveParamsKeyAnalyticsEnum] = screen;
    setParams(copy);
}

// An unset action compares unequal, so it gives false. "Adyen_Result" fails as well, unlike the
// static screen action, where case does not matter.
bool KLVJSSignupDirective::isDirectiveAdyenResults() const {
    return action() == kActionAdyenResult;
}

} // namespace payment
