#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// The back end's verdict on one form field, or the error of a signup step.
class KLVJSSignupError : public JSONRecord<KLVJSSignupError> {
public:
    static constexpr const char* kClassName = "KLVJSSignupError";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> error() const { return stringValue("error"); }
    void setError(const std::optional<std::string>& v) { setValue("error", optionalValue(v)); }
    // The ref of the field the error is about.
    std::optional<std::string> ref() const { return stringValue("ref"); }
    void setRef(const std::optional<std::string>& v) { setValue("ref", optionalValue(v)); }
    std::optional<std::string> message() const { return stringValue("message"); }
    void setMessage(const std::optional<std::string>& v) { setValue("message", optionalValue(v)); }
    // The value the back end rejected.
    std::optional<std::string> value() const { return stringValue("value"); }
    void setValue(const std::optional<std::string>& v) {
        NRVJSONObject::setValue("value", optionalValue(v));
    }
    using NRVJSONObject::setValue;
    using NRVJSONObject::value;
};

} // namespace payment
