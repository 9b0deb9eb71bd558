/*
 * Fills the account details from JSON and answers what the merchant still has to do. Logos,
 * activation and signup come through the descriptor table, while the support phone is read
 * straight from the JSON in validateAfterReading and kept in two plain members. The needs methods
 * combine the signup and activation records afresh on each call. The default support number is
 * shared by the whole process and guarded by a mutex.
 */
#include "payment/model/KLVJSAccountDetails.h"

#include "payment/model/CardText.h"
#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/JsonAccess.h"

#include <mutex>

namespace payment {

namespace {

constexpr const char* kBrandingLogosKey = "branding_logos";
constexpr const char* kTelScheme = "tel:";

} // namespace

const TablePtr& KLVJSAccountDetails::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"cobrandingImages",
         JSONObjectArrayDescriptor::descriptorSkippingMalformedMembersWithJsonKey(
             kBrandingLogosKey, ValueType::record<KLVJSCobrandingImageWrapper>(), true)},
        {"activation",
         D::descriptorWithJsonKey("activation", ValueType::record<KLVJSAccountActivation>(),
                                  Value(), true)},
        {"signup", D::descriptorWithJsonKey("signup", ValueType::record<KLVJSAccountSignup>(),
                                            Value(), true)},
    });
    return table;
}

namespace {
// Guards supportPhoneSetting; the getter and the setter both hold it while they touch the string.
std::mutex supportPhoneMutex;
std::string supportPhoneSetting = "+44 20 7946 0000";
} // namespace

// Returns a copy made under the lock, so a later change of the setting cannot alter the text a
// caller holds.
std::string KLVJSAccountDetails::defaultSupportPhoneNumber() {
    std::lock_guard lock(supportPhoneMutex);
    return supportPhoneSetting;
}

// Reaches only records read afterwards, because readSupportPhone copies the setting into the
// record.
void KLVJSAccountDetails::setDefaultSupportPhoneNumber(std::string number) {
    std::lock_guard lock(supportPhoneMutex);
    supportPhoneSetting = std::move(number);
}

// Runs readSupportPhone even without JSON, so that the fallback is filled in. The support line
// never causes the record to be refused.
bool KLVJSAccountDetails::validateAfterReading(const Json* json) {
    readSupportPhone(json ? dictionaryForKey(*json, "support_phone") : nullptr);
    return true;
}

void KLVJSAccountDetails::readSupportPhone(const Json* supportPhone) {
    const Json noEntries = Json::object();
    // An empty object stands in for a missing entry, so one path serves both cases and each lookup
    // simply falls back.
    const Json& phone = supportPhone ? *supportPhone : noEntries;
    const std::string fallback = defaultSupportPhoneNumber();
    supportPhoneNumberDisplayString_ = stringForKey(phone, "formatted").value_or(fallback);
    std::string dial = stringForKey(phone, "unformatted").value_or(fallback);
    // The prefix is added only when it is not there yet: "+44 20 7946 0000" becomes "tel:+44 20
    // 7946 0000" before it goes to withoutBlanks.
    if (!dial.starts_with(kTelScheme)) {
        dial = kTelScheme + dial;
    }
    supportPhoneNumberURL_ = platform::URL::fromString(withoutBlanks(dial));
}

bool KLVJSAccountDetails::isAccountTypeDynamicSignup() const {
    const std::shared_ptr<KLVJSAccountSignup> state = signup();
    return state && state->isFlowTypeDynamic();
}

bool KLVJSAccountDetails::needsToResumeSignup() const {
    const std::shared_ptr<KLVJSAccountSignup> state = signup();
    if (!state) {
        return false;
    }
    const std::optional<std::string> session = state->sessionID();
    // Either reason is enough: a session to continue, whatever the flow type, or a dashboard to
    // open, which needs the dashboard flow and an address.
    return (session && !session->empty()) || state->dashboardDirective() != nullptr;
}

bool KLVJSAccountDetails::needsToActivateAccount() const {
    const std::shared_ptr<KLVJSAccountActivation> state = activation();
    // Only a dynamic signup asks for activation. Any status but CodeVerified counts as not
    // activated, including CodeLocked and Unknown; without an activation record the answer is no.
    return isAccountTypeDynamicSignup() && state && !state->isActivated();
}

bool KLVJSAccountDetails::needsToForceResumeSignup() const {
    const std::shared_ptr<KLVJSAccountSignup> state = signup();
    return state && state->isEnforced();
}

std::optional<std::string> KLVJSAccountDetails::urlStringForCoBrandingImageUsage(long usage) const {
    // The current images are passed on each call; the lookup member is mutable so that this const
    // method can use it.
    return coBrandingImagesDict_.urlStringForCoBrandingImageUsage(cobrandingImages(), usage);
}

} // namespace payment
