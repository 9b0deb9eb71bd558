/*
 * Describes one card scheme through named properties and the answers drawn from them. A reader
 * entry asks regex() whether a card number belongs to the scheme, then takes its notification and
 * API type. The only state kept outside the properties is the compiled expression, which has to
 * stay in step with regexString.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVCheckoutApiType.h"
#include "payment/model/KLVJSImageResource.h"
#include "payment/model/KLVJSSignupNotification.h"
#include "payment/model/OptionalValue.h"
#include "payment/model/ServerPattern.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// Standard is 0 and also the fallback for a text that is not recognised.
enum KLVSignatureScreenType : int {
    KLVSignatureScreenTypeStandard = 0,
    KLVSignatureScreenTypeElv = 1,
    KLVSignatureScreenTypeElvLong = 2,
};

// One card scheme a reader entry accepts: the card numbers it covers, how its cards sign and
// are charged, and whether they are refused.
class KLVJSCheckoutCardScheme : public JSONRecord<KLVJSCheckoutCardScheme> {
public:
    static constexpr const char* kClassName = "KLVJSCheckoutCardScheme";

    const TablePtr& jsonDescriptors() const override;

    // The source text of the expression; regex() gives the compiled form.
    std::optional<std::string> regexString() const { return stringValue("regexString"); }
    void setRegexString(const std::optional<std::string>& v) {
        setValue("regexString", optionalValue(v));
    }
    std::optional<std::string> signatureScreenTypeString() const {
        return stringValue("signatureScreenTypeString");
    }
    void setSignatureScreenTypeString(const std::optional<std::string>& v) {
        setValue("signatureScreenTypeString", optionalValue(v));
    }
    // The stored value itself; isBlocked() turns it into a yes or no, with no for an absent value.
    const Json* blockedBooleanNumber() const { return numberValue("blockedBooleanNumber"); }
    void setBlockedBooleanNumber(const std::optional<Json>& v) {
        setValue("blockedBooleanNumber", optionalValue(v));
    }
    std::shared_ptr<KLVJSSignupNotification> notification() const {
        return recordValue<KLVJSSignupNotification>("notification");
    }
    void setNotification(const std::shared_ptr<KLVJSSignupNotification>& v) {
        setValue("notification", optionalRecord(v));
    }
    std::shared_ptr<KLVJSImageResource> disclaimerIconImageResource() const {
        return recordValue<KLVJSImageResource>("disclaimerIconImageResource");
    }
    void setDisclaimerIconImageResource(const std::shared_ptr<KLVJSImageResource>& v) {
        setValue("disclaimerIconImageResource", optionalRecord(v));
    }
    std::optional<std::string> apiString() const { return stringValue("apiString"); }
    void setApiString(const std::optional<std::string>& v) {
        setValue("apiString", optionalValue(v));
    }

    // Compiled on first use; none when there is no expression or it does not compile.
    std::shared_ptr<const ServerPattern> regex() const;
    // Puts a pattern straight into the cache and leaves regexString as it is. It holds until
    // propertyDidChange reports a new regexString, so set the text first and the pattern after it.
    // A null pointer also counts as an answer: regex() then returns null and does not compile the
    // text.
    void setRegex(std::shared_ptr<const ServerPattern> regex) { regex_ = std::move(regex); }

    bool isBlocked() const;
    // Static, so a signature text can be mapped without a scheme record.
    static KLVSignatureScreenType
    signatureScreenTypeFromString(const std::optional<std::string>& text);
    KLVSignatureScreenType signatureScreenType() const {
        return signatureScreenTypeFromString(signatureScreenTypeString());
    }
    KLVCheckoutApiType apiType() const;
    std::optional<std::string> disclaimerIconURLString() const;

protected:
    void propertyDidChange(const std::string& name) override;

private:
    // Two levels: the optional says whether an answer is known, the pointer inside is that answer
    // and may be null. Mutable because the const regex() fills it on first use.
    mutable std::optional<std::shared_ptr<const ServerPattern>> regex_;
};

} // namespace payment
