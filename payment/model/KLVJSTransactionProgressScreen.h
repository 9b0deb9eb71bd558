/*
 * Holds the state of a card transaction's progress screen: cancel button title, message, spinner
 * flag, picture and animation. The accessors keep no fields of their own; each reads or writes the
 * record's value store under a property name. A getter and its setter therefore have to use the
 * same string, since a mismatch would compile and simply lose the value. Setters wrap their
 * argument through optionalValue or optionalRecord, so an absent value can be passed as well as a
 * present one.
 */
#pragma once

#include "payment/model/KLVJSImageResource.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/KLVJSTransactionProgressAnimation.h"

namespace payment {

// What the card-reader screen shows while a card transaction runs.
class KLVJSTransactionProgressScreen : public SignupScreenSubclass<KLVJSTransactionProgressScreen> {
public:
    static constexpr const char* kClassName = "KLVJSTransactionProgressScreen";

    const TablePtr& jsonDescriptors() const override;
    std::string description() const override;

    std::optional<std::string> cancelButtonTitle() const {
        return stringValue("cancelButtonTitle");
    }
    void setCancelButtonTitle(const std::optional<std::string>& v) {
        setValue("cancelButtonTitle", optionalValue(v));
    }
    // The instruction text.
    std::optional<std::string> message() const { return stringValue("message"); }
    void setMessage(const std::optional<std::string>& v) { setValue("message", optionalValue(v)); }
    const Json* showActivityIndicatorNumber() const {
        return numberValue("showActivityIndicatorNumber");
    }
    void setShowActivityIndicatorNumber(const std::optional<Json>& v) {
        setValue("showActivityIndicatorNumber", optionalValue(v));
    }
    // Whether the spinner turns; false while unset.
    bool showActivityIndicator() const {
        // The flag is read from the same property that setShowActivityIndicatorNumber writes.
        // value_or folds an unset property into false, so callers of this method cannot tell unset
        // from an explicit false.
        return boolValue("showActivityIndicatorNumber").value_or(false);
    }
    std::shared_ptr<KLVJSImageResource> imageResource() const {
        return recordValue<KLVJSImageResource>("imageResource");
    }
    void setImageResource(const std::shared_ptr<KLVJSImageResource>& v) {
        setValue("imageResource", optionalRecord(v));
    }
    // The picture laid over the reader picture.
    std::shared_ptr<KLVJSImageResource> overlayImageResource() const { return imageResource(); }
    std::shared_ptr<KLVJSTransactionProgressAnimation> animation() const {
        return recordValue<KLVJSTransactionProgressAnimation>("animation");
    }
    void setAnimation(const std::shared_ptr<KLVJSTransactionProgressAnimation>& v) {
        setValue("animation", optionalRecord(v));
    }
};

} // namespace payment
