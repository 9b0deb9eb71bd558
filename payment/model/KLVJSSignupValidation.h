#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupPhoneSpec.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// What the entry of a form field must look like: patterns while typing and when done, date
// bounds, a field it must repeat, the special checks, and the texts shown when it fails.
class KLVJSSignupValidation : public JSONRecord<KLVJSSignupValidation> {
public:
    static constexpr const char* kClassName = "KLVJSSignupValidation";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> regex() const { return stringValue("regex"); }
    void setRegex(std::optional<std::string> v) { setValue("regex", optionalValue(v)); }
    std::optional<std::string> regexDuringEntry() const { return stringValue("regexDuringEntry"); }
    void setRegexDuringEntry(std::optional<std::string> v) {
        setValue("regexDuringEntry", optionalValue(v));
    }
    // Date bounds in whole seconds since 1 January 1970, as the back end sent them.
    const Json* min() const { return numberValue("min"); }
    const Json* max() const { return numberValue("max"); }
    std::optional<std::string> matches() const { return stringValue("matches"); }
    void setMatches(std::optional<std::string> v) { setValue("matches", optionalValue(v)); }
    std::optional<std::string> errorMessage() const { return stringValue("errorMessage"); }
    void setErrorMessage(std::optional<std::string> v) {
        setValue("errorMessage", optionalValue(v));
    }
    std::optional<std::string> errorMessageDuringEntry() const {
        return stringValue("errorMessageDuringEntry");
    }
    void setErrorMessageDuringEntry(std::optional<std::string> v) {
        setValue("errorMessageDuringEntry", optionalValue(v));
    }
    std::shared_ptr<KLVJSSignupPhoneSpec> phoneSpec() const {
        return recordValue<KLVJSSignupPhoneSpec>("phoneSpec");
    }
    void setPhoneSpec(std::shared_ptr<KLVJSSignupPhoneSpec> spec) {
        setValue("phoneSpec", optionalRecord(spec));
    }
    const Json* optionalInternalNumber() const { return numberValue("optionalInternalNumber"); }
    void setOptionalInternalNumber(std::optional<long long> v) {
        setValue("optionalInternalNumber", optionalValue(v));
    }
    std::optional<std::string> optionalInternalType() const {
        return stringValue("optionalInternalType");
    }
    void setOptionalInternalType(std::optional<std::string> v) {
        setValue("optionalInternalType", optionalValue(v));
    }

    // Whether an empty entry is acceptable; unset reads as no.
    bool isOptional() const { return boolValue("optionalInternalNumber").value_or(false); }
    // The type keywords are compared exactly: the back end sends them in lower case.
    bool enforcesLuhnCheck() const { return optionalInternalType() == "luhn"; }
    bool isPhoneValidationRule() const { return optionalInternalType() == "phone"; }
};

} // namespace payment
