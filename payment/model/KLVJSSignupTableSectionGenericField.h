#pragma once

#include "payment/model/KLVJSSignupFieldAccessory.h"
#include "payment/model/KLVJSSignupFieldSelectionGroup.h"
#include "payment/model/KLVJSSignupTableSectionField.h"
#include "payment/model/KLVJSSignupValidation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// The text-input settings of an entry, in the platform's numbering: keyboard 0 default, 2
// numbers and punctuation, 3 URL, 4 number pad, 5 phone pad, 6 name and phone pad, 7 e-mail;
// correction 0 default, 1 off; capitalisation 0 none, 1 words.
struct KLVSignupKeyboard {
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t autocapitalizationType = 0;

    bool operator==(const KLVSignupKeyboard&) const = default;
};

// A field the form builder turns into one entry: text, selection, date, label, web content.
class KLVJSSignupTableSectionGenericField
    : public JSONRecord<KLVJSSignupTableSectionGenericField, KLVJSSignupTableSectionField> {
public:
    static constexpr const char* kClassName = "KLVJSSignupTableSectionGenericField";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(std::optional<std::string> v) { setValue("title", optionalValue(v)); }
    std::optional<std::string> keyboardTypeInternalString() const {
        return stringValue("keyboardTypeInternalString");
    }
    void setKeyboardTypeInternalString(std::optional<std::string> v) {
        setValue("keyboardTypeInternalString", optionalValue(v));
    }
    int64_t keyboardType() const { return keyboard_.keyboardType; }
    int64_t autocorrectionType() const { return keyboard_.autocorrectionType; }
    int64_t autocapitalizationType() const { return keyboard_.autocapitalizationType; }

    std::optional<std::string> defaultValue() const { return stringValue("defaultValue"); }
    void setDefaultValue(std::optional<std::string> v) {
        setValue("defaultValue", optionalValue(v));
    }
    std::vector<std::shared_ptr<KLVJSSignupFieldSelectionGroup>> possibleValues() const {
        return recordArray<KLVJSSignupFieldSelectionGroup>("possibleValues");
    }
    void setPossibleValues(const std::vector<std::shared_ptr<KLVJSSignupFieldSelectionGroup>>& v) {
        setRecordArray("possibleValues", v);
    }
    std::vector<std::shared_ptr<KLVJSSignupFieldAccessory>> accessories() const {
        return recordArray<KLVJSSignupFieldAccessory>("accessories");
    }
    void setAccessories(const std::vector<std::shared_ptr<KLVJSSignupFieldAccessory>>& v) {
        setRecordArray("accessories", v);
    }
    std::optional<std::string> placeHolderText() const { return stringValue("placeHolderText"); }
    void setPlaceHolderText(std::optional<std::string> v) {
        setValue("placeHolderText", optionalValue(v));
    }
    std::optional<std::string> infoUrl() const { return stringValue("infoUrl"); }
    void setInfoUrl(std::optional<std::string> v) { setValue("infoUrl", optionalValue(v)); }
    const Json* estimatedHeight() const { return numberValue("estimatedHeight"); }
    const Json* disabledInternalNumber() const { return numberValue("disabledInternalNumber"); }
    const Json* maskedInternalNumber() const { return numberValue("maskedInternalNumber"); }
    const Json* hashedInternalNumber() const { return numberValue("hashedInternalNumber"); }

    // The stored validation, or else a fresh optional one that is not stored: a field without
    // rules may stay empty.
    std::shared_ptr<KLVJSSignupValidation> validation() const;
    void setValidation(std::shared_ptr<KLVJSSignupValidation> v) {
        setValue("validation", optionalRecord(v));
    }
    bool isOptional() const { return validation()->isOptional(); }
    bool isDisabled() const { return boolValue("disabledInternalNumber").value_or(false); }
    bool isMasked() const { return boolValue("maskedInternalNumber").value_or(false); }
    bool isHashed() const { return boolValue("hashedInternalNumber").value_or(false); }

    // The first accessory whose pattern matches the text (none taken as "").
    std::shared_ptr<KLVJSSignupFieldAccessory>
    accessoryMatchingString(const std::optional<std::string>& text) const;

    // The keyword tests behind the keyboard settings, on lower-case keywords.
    static bool isEmail(const std::string& keyword) { return keyword == "email"; }
    static bool isPhone(const std::string& keyword) { return keyword == "phone"; }
    static bool isURL(const std::string& keyword) { return keyword == "url"; }
    static bool isNumbersAndPunctuation(const std::string& keyword) {
        return keyword == "numbers_punctuation";
    }
    static bool isLettersNumbers(const std::string& keyword) {
        return keyword == "letters_numbers";
    }
    static bool isNumpad(const std::string& keyword) { return keyword == "numpad"; }

    // The settings for a "keyboard_type" in any letter case. A field that names no keyword it
    // knows (none included) gets the plain keyboard with capitalised words; only a field that
    // never said anything keeps all zeros.
    static KLVSignupKeyboard keyboardForKeyword(const std::optional<std::string>& keyword);

protected:
    void propertyDidChange(const std::string& name) override;
    bool validateAfterReading(const Json* json) override;

private:
    KLVSignupKeyboard keyboard_;
};

} // namespace payment
