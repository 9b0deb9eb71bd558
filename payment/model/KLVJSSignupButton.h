/*
 * Gives typed access to a button's properties, all kept by name in the underlying record rather
 * than in fields here. Flags can be reached in two ways: as the raw number that was sent, and as a
 * boolean that flag() derives from it on each call. Because both use the same property, setting
 * the number changes the boolean too.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupConfirmation.h"
#include "payment/model/KLVJSSignupDirective.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// A button of a server-described screen: a step controller action or a directive, possibly
// behind a confirmation dialog.
class KLVJSSignupButton : public JSONRecord<KLVJSSignupButton> {
public:
    static constexpr const char* kClassName = "KLVJSSignupButton";

    const TablePtr& jsonDescriptors() const override;
    std::string description() const override;

    // Filled from the JSON key "ref", not "id". ref() returns the same property, so setId()
    // changes what both report.
    std::optional<std::string> id() const { return stringValue("id"); }
    void setId(const std::optional<std::string>& v) { setValue("id", optionalValue(v)); }
    std::optional<std::string> ref() const { return id(); }
    std::optional<std::string> name() const { return stringValue("name"); }
    void setName(const std::optional<std::string>& v) { setValue("name", optionalValue(v)); }
    std::optional<std::string> action() const { return stringValue("action"); }
    void setAction(const std::optional<std::string>& v) { setValue("action", optionalValue(v)); }
    std::optional<std::string> attachedTo() const { return stringValue("attachedTo"); }
    void setAttachedTo(const std::optional<std::string>& v) {
        setValue("attachedTo", optionalValue(v));
    }
    // Null for a button that has none, so test it before use, as description() does.
    std::shared_ptr<KLVJSSignupDirective> directive() const {
        return recordValue<KLVJSSignupDirective>("directive");
    }
    void setDirective(const std::shared_ptr<KLVJSSignupDirective>& v) {
        setValue("directive", optionalRecord(v));
    }
    // The confirmation carries a show() flag of its own, so having the record does not by itself
    // mean that the flag is set.
    std::shared_ptr<KLVJSSignupConfirmation> confirmation() const {
        return recordValue<KLVJSSignupConfirmation>("confirmation");
    }
    void setConfirmation(const std::shared_ptr<KLVJSSignupConfirmation>& v) {
        setValue("confirmation", optionalRecord(v));
    }

    // Flags from the raw numbers the back end sends; an unset number reads as false.
    bool primary() const { return flag("primaryInternalNumber"); }
    bool prominent() const { return flag("prominentInternalNumber"); }
    // The stored number says "disabled", so the result is inverted: an unset number or 0 gives an
    // enabled button, 1 a disabled one.
    bool isEnabled() const { return !flag("disabledInternalNumber"); }
    // Whether the form must be valid before the button acts.
    bool shouldRespectValidationResult() const { return flag("applyValidationInternalNumber"); }

    // primary() gives false both for an unset number and for 0; code that needs the number itself
    // reads it here.
    const Json* primaryInternalNumber() const { return numberValue("primaryInternalNumber"); }
    void setPrimaryInternalNumber(const std::optional<Json>& v) {
        setValue("primaryInternalNumber", optionalValue(v));
    }
    const Json* prominentInternalNumber() const { return numberValue("prominentInternalNumber"); }
    void setProminentInternalNumber(const std::optional<Json>& v) {
        setValue("prominentInternalNumber", optionalValue(v));
    }
    const Json* disabledInternalNumber() const { return numberValue("disabledInternalNumber"); }
    void setDisabledInternalNumber(const std::optional<Json>& v) {
        setValue("disabledInternalNumber", optionalValue(v));
    }
    // Backs shouldRespectValidationResult(). Its table entry uses the WithDefault kind of number
    // descriptor, unlike the other flags.
    const Json* applyValidationInternalNumber() const {
        return numberValue("applyValidationInternalNumber");
    }
    void setApplyValidationInternalNumber(const std::optional<Json>& v) {
        setValue("applyValidationInternalNumber", optionalValue(v));
    }

protected:
    // Refuses the record when the JSON sent a confirmation that did not read.
    bool validateAfterReading(const Json* json) override;

private:
    // The one place where an unset flag becomes false. The name must be one of the table's number
    // properties; the compiler cannot check it.
    bool flag(std::string_view name) const { return boolValue(name).value_or(false); }
};

} // namespace payment
