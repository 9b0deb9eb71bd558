/*
 * Represents one reply in the signup flow: the screens to show, the session values that go with
 * them, and an optional error and skip or cancel button. Values are kept in the record's store
 * under the property names of the descriptor table. Screens are handed out as base class pointers,
 * whatever their concrete class.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupButton.h"
#include "payment/model/KLVJSSignupError.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// The screens of one signup step, each of its concrete class. A screen that does not read
// refuses the whole step: nothing is partially kept.
class KLVJSSignupStep : public JSONRecord<KLVJSSignupStep> {
public:
    static constexpr const char* kClassName = "KLVJSSignupStep";
    using ScreenList = std::vector<std::shared_ptr<KLVJSSignupScreen>>;

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> version() const { return stringValue("version"); }
    void setVersion(const std::optional<std::string>& v) { setValue("version", optionalValue(v)); }
    std::optional<std::string> language() const { return stringValue("language"); }
    void setLanguage(const std::optional<std::string>& v) {
        setValue("language", optionalValue(v));
    }
    std::optional<std::string> sessionId() const { return stringValue("sessionId"); }
    void setSessionId(const std::optional<std::string>& v) {
        setValue("sessionId", optionalValue(v));
    }
    // The number as stored; keepHistory gives its meaning as a flag.
    const Json* keepHistoryInternalNumber() const {
        return numberValue("keepHistoryInternalNumber");
    }
    void setKeepHistoryInternalNumber(const std::optional<Json>& v) {
        setValue("keepHistoryInternalNumber", optionalValue(v));
    }
    // A missing value counts as false, so history is kept only when the step says so.
    bool keepHistory() const { return boolValue("keepHistoryInternalNumber").value_or(false); }
    // May be null, so test it before use; the same holds for the two buttons below.
    std::shared_ptr<KLVJSSignupError> error() const {
        return recordValue<KLVJSSignupError>("error");
    }
    void setError(const std::shared_ptr<KLVJSSignupError>& v) {
        setValue("error", optionalRecord(v));
    }
    std::shared_ptr<KLVJSSignupButton> skipButton() const {
        return recordValue<KLVJSSignupButton>("skipButton");
    }
    void setSkipButton(const std::shared_ptr<KLVJSSignupButton>& v) {
        setValue("skipButton", optionalRecord(v));
    }
    std::shared_ptr<KLVJSSignupButton> cancelButton() const {
        return recordValue<KLVJSSignupButton>("cancelButton");
    }
    void setCancelButton(const std::shared_ptr<KLVJSSignupButton>& v) {
        setValue("cancelButton", optionalRecord(v));
    }
    // Returned by value: adding or removing entries in the result leaves the step unchanged until
    // the list is passed to setScreens.
    ScreenList screens() const { return recordArray<KLVJSSignupScreen>("screens"); }
    void setScreens(const ScreenList& v) { setRecordArray("screens", v); }
};

} // namespace payment
