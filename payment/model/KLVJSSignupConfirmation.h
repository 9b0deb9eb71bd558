/*
 * Wraps the settings of a confirmation dialog in typed accessors over the record's named
 * properties, with no fields of its own. The flag is stored as a number and turned into a boolean
 * when asked for, while the notification is a nested record handed out by shared pointer.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupNotification.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The dialog a button or a proposal shows before it acts.
class KLVJSSignupConfirmation : public JSONRecord<KLVJSSignupConfirmation> {
public:
    static constexpr const char* kClassName = "KLVJSSignupConfirmation";

    const TablePtr& jsonDescriptors() const override;

    // The truth value of showInternalNumber; false while it is unset.
    bool show() const { return boolValue("showInternalNumber").value_or(false); }
    // show() cannot tell an unset number from 0, as both give false; read the number here when the
    // value itself matters.
    const Json* showInternalNumber() const { return numberValue("showInternalNumber"); }
    void setShowInternalNumber(const std::optional<Json>& v) {
        setValue("showInternalNumber", optionalValue(v));
    }
    std::shared_ptr<KLVJSSignupNotification> notification() const {
        return recordValue<KLVJSSignupNotification>("notification");
    }
    void setNotification(const std::shared_ptr<KLVJSSignupNotification>& v) {
        setValue("notification", optionalRecord(v));
    }
    // The title is optional, so a caller has to be ready for a dialog without one.
    std::optional<std::string> buttonTitleOk() const { return stringValue("buttonTitleOk"); }
    void setButtonTitleOk(const std::optional<std::string>& v) {
        setValue("buttonTitleOk", optionalValue(v));
    }
    std::optional<std::string> buttonTitleCancel() const {
        return stringValue("buttonTitleCancel");
    }
    void setButtonTitleCancel(const std::optional<std::string>& v) {
        setValue("buttonTitleCancel", optionalValue(v));
    }
};

} // namespace payment
