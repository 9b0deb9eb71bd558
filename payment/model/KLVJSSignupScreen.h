#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSImageResource.h"
#include "payment/model/KLVJSSignupButton.h"
#include "payment/model/KLVSignupScreenType.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

enum KLVSignatureScreenType : int;

// One screen the back end describes. Read through this class, a screen becomes an object of the
// concrete class its "type" names, or none for a type outside the table.
class KLVJSSignupScreen : public JSONRecord<KLVJSSignupScreen> {
public:
    static constexpr const char* kClassName = "KLVJSSignupScreen";
    using ButtonList = std::vector<std::shared_ptr<KLVJSSignupButton>>;

    // The cluster: a screen of the concrete class for its type, or none (with a log line) for a
    // type outside the table.
    static RecordPtr readJson(const Json* json);

    // A malformed button is skipped with a log line instead of dropping the screen's whole
    // button list; the concrete classes take this rule into their tables.
    const TablePtr& jsonDescriptors() const override;
    std::string description() const override;

    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(const std::optional<std::string>& v) { setValue("title", optionalValue(v)); }
    std::optional<std::string> ref() const { return stringValue("ref"); }
    void setRef(const std::optional<std::string>& v) { setValue("ref", optionalValue(v)); }
    std::optional<std::string> subtitle() const { return stringValue("subtitle"); }
    void setSubtitle(const std::optional<std::string>& v) {
        setValue("subtitle", optionalValue(v));
    }
    // The "type" string as received; `type` follows it.
    std::optional<std::string> typeInternalString() const {
        return stringValue("typeInternalString");
    }
    void setTypeInternalString(const std::optional<std::string>& v) {
        setValue("typeInternalString", optionalValue(v));
    }
    KLVSignupScreenType type() const;
    ButtonList buttons() const { return recordArray<KLVJSSignupButton>("buttons"); }
    void setButtons(const ButtonList& v) { setRecordArray("buttons", v); }
    // The form's progress bar value.
    std::optional<double> progress() const { return doubleValue("progress"); }
    void setProgress(const std::optional<double>& v) { setValue("progress", optionalValue(v)); }
    const Json* suppInfoDict() const { return dictionaryValue("suppInfoDict"); }
    void setSuppInfoDict(const std::optional<Json>& v) {
        setValue("suppInfoDict", optionalValue(v));
    }
    const Json* skippableInternalNumber() const { return numberValue("skippableInternalNumber"); }
    void setSkippableInternalNumber(const std::optional<Json>& v) {
        setValue("skippableInternalNumber", optionalValue(v));
    }
    bool isSkippable() const { return boolValue("skippableInternalNumber").value_or(false); }

    // The first button whose ref equals `ref` exactly.
    std::shared_ptr<KLVJSSignupButton> buttonForRef(const std::optional<std::string>& ref) const;
    // The picture under `ref` in the supplementary "images" dictionary.
    std::shared_ptr<KLVJSImageResource>
    imageResourceForRef(const std::optional<std::string>& ref) const;
    std::optional<std::string>
    imageResourceURLStringForRef(const std::optional<std::string>& ref) const;

    // Supplementary texts for the native payment screens; none unless the value is a string.
    std::optional<std::string> cancelButtonText() const { return suppString("cancel_button_text"); }
    // The failure screen's texts, image and button.
    std::optional<std::string> messageUpper() const { return suppString("message_text_1"); }
    std::optional<std::string> messageLower() const { return suppString("message_text_2"); }
    std::optional<std::string> bundledImageName() const { return suppString("bundled_image_name"); }
    // The upper and lower messages that are not empty, a newline between; none when both are.
    std::optional<std::string> concatenatedMessages() const;
    std::optional<std::string> failedImageURLString() const {
        return imageResourceURLStringForRef("failed");
    }
    std::optional<std::string> successImageURLString() const {
        return imageResourceURLStringForRef("successful");
    }
    std::shared_ptr<KLVJSSignupButton> failedDismissButton() const {
        return buttonForRef("dismiss_button");
    }
    // The masked card number the signature screen shows.
    std::optional<std::string> cardNumber() const { return suppString("card_number"); }
    std::optional<std::string> cardholderName() const { return suppString("cardholder_name"); }
    std::optional<std::string> legalText() const { return suppString("legal_text"); }
    std::optional<std::string> legalTextShort() const { return suppString("short_legal_text"); }
    std::optional<std::string> payButtonText() const { return suppString("pay_button_text"); }
    // The payee's name.
    std::optional<std::string> businessName() const { return suppString("to_business"); }
    std::optional<std::string> paymentOptionsDisabledText() const {
        return suppString("disabled_text");
    }
    // Display texts keyed by the gateway's message keys.
    const Json* transactionMessages() const;
    // From "signature_screen_type", compared exactly as the card schemes compare it.
    KLVSignatureScreenType signatureScreenType() const;
    std::shared_ptr<KLVJSImageResource> cardSchemeLogo() const {
        return imageResourceForRef(std::string("card_scheme_logo"));
    }
    ButtonList paymentOptionsButtonsForGrid() const { return buttons(); }

protected:
    std::optional<std::string> suppString(const char* key) const;
};

// The base of the concrete screen classes: read by the generic reader of their own class.
template <class Self, class Base = KLVJSSignupScreen>
using SignupScreenSubclass = JSONRecord<Self, Base>;

} // namespace payment
