#pragma once

#include "payment/model/CobrandingLogoLookup.h"
#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSAccountActivation.h"
#include "payment/model/KLVJSAccountSignup.h"
#include "payment/model/KLVJSCobrandingImageWrapper.h"
#include "payment/model/OptionalValue.h"

#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// What the back end says about the state of the merchant's account: activation, signup, the
// support line and the partner logos.
class KLVJSAccountDetails : public JSONRecord<KLVJSAccountDetails> {
public:
    static constexpr const char* kClassName = "KLVJSAccountDetails";
    // The support line shown when the back end names none: a setting of the package, set from
    // its configuration at start; the built-in value is a placeholder from a fictional range.
    static std::string defaultSupportPhoneNumber();
    static void setDefaultSupportPhoneNumber(std::string number);

    // One malformed logo set is skipped with a log line; the others are kept.
    const TablePtr& jsonDescriptors() const override;

    std::vector<std::shared_ptr<KLVJSCobrandingImageWrapper>> cobrandingImages() const {
        return recordArray<KLVJSCobrandingImageWrapper>("cobrandingImages");
    }
    void setCobrandingImages(const std::vector<std::shared_ptr<KLVJSCobrandingImageWrapper>>& v) {
        setRecordArray("cobrandingImages", v);
    }
    std::shared_ptr<KLVJSAccountActivation> activation() const {
        return recordValue<KLVJSAccountActivation>("activation");
    }
    void setActivation(const std::shared_ptr<KLVJSAccountActivation>& v) {
        setValue("activation", optionalRecord(v));
    }
    std::shared_ptr<KLVJSAccountSignup> signup() const {
        return recordValue<KLVJSAccountSignup>("signup");
    }
    void setSignup(const std::shared_ptr<KLVJSAccountSignup>& v) {
        setValue("signup", optionalRecord(v));
    }

    bool isAccountTypeDynamicSignup() const;
    bool needsToResumeSignup() const;
    bool needsToActivateAccount() const;
    bool needsToForceResumeSignup() const;

    const std::string& supportPhoneNumberDisplayString() const {
        return supportPhoneNumberDisplayString_;
    }
    const std::optional<platform::URL>& supportPhoneNumberURL() const {
        return supportPhoneNumberURL_;
    }

    // The partner logo for a place on this device; the first answer found is kept.
    std::optional<std::string> urlStringForCoBrandingImageUsage(long usage) const;

protected:
    bool validateAfterReading(const Json* json) override;

private:
    void readSupportPhone(const Json* supportPhone);

    std::string supportPhoneNumberDisplayString_;
    std::optional<platform::URL> supportPhoneNumberURL_;
    mutable CobrandingLogoLookup coBrandingImagesDict_;
};

} // namespace payment
