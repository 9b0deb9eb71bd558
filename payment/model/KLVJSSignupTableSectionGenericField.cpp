/*
 * Reads a generic form field and turns its keyboard keyword into text-input settings. The settings
 * live in `keyboard_`, beside the JSON properties: a change of the keyword property recomputes
 * them, and the check after reading resets them if the JSON had no such key. Other methods supply
 * a validation when none is stored and pick the accessory that fits a text.
 */
#include "payment/model/KLVJSSignupTableSectionGenericField.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/JsonSent.h"
#include "payment/model/Keyword.h"

#include <utility>

namespace payment {

const TablePtr& KLVJSSignupTableSectionGenericField::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    using A = JSONObjectArrayDescriptor;
    // The call below names the base class so that it is not dispatched virtually; dispatch would
    // come back here while this static is still being initialised.
    static const TablePtr table = mergedTable(
        KLVJSSignupTableSectionField::jsonDescriptors(),
        {
            {"title", D::descriptorForStringWithJsonKey("title", true)},
            {"keyboardTypeInternalString",
             D::descriptorForStringWithJsonKey("keyboard_type", true)},
            {"disabledInternalNumber", D::descriptorForNumberWithJsonKey("disabled", true)},
            {"maskedInternalNumber", D::descriptorForNumberWithJsonKey("masked", true)},
            {"hashedInternalNumber", D::descriptorForNumberWithJsonKey("hashed", true)},
            {"defaultValue", D::descriptorForStringWithDefaultWithJsonKey("default_value", true)},
            {"possibleValues",
             A::descriptorWithJsonKey("possible_values",
                                      ValueType::record<KLVJSSignupFieldSelectionGroup>(), Value(),
                                      true)},
            {"accessories",
             A::descriptorWithJsonKey("accessories", ValueType::record<KLVJSSignupFieldAccessory>(),
                                      Value(), true)},
            {"placeHolderText",
             D::descriptorForStringWithDefaultWithJsonKey("placeholder_text", true)},
            {"infoUrl", D::descriptorForStringWithDefaultWithJsonKey("info_url", true)},
            {"estimatedHeight", D::descriptorForNumberWithJsonKey("estimated_height", true)},
            {"validation",
             D::descriptorWithJsonKey("validation", ValueType::record<KLVJSSignupValidation>(),
                                      Value(), true)},
        },
        false);
    return table;
}

std::shared_ptr<KLVJSSignupValidation> KLVJSSignupTableSectionGenericField::validation() const {
    if (auto stored = recordValue<KLVJSSignupValidation>("validation")) {
        return stored;
    }
    // Each call without a stored validation makes a new object, so changes to the result are lost
    // unless it is passed to setValidation.
    auto fresh = std::make_shared<KLVJSSignupValidation>();
    fresh->setOptionalInternalNumber(1);
    return fresh;
}

std::shared_ptr<KLVJSSignupFieldAccessory>
KLVJSSignupTableSectionGenericField::accessoryMatchingString(
    const std::optional<std::string>& text) const {
    for (auto& accessory : accessories()) {
        if (accessory->isMatchingString(text.value_or(""))) {
            return accessory;
        }
    }
    return nullptr;
}

KLVSignupKeyboard
KLVJSSignupTableSectionGenericField::keyboardForKeyword(const std::optional<std::string>& keyword) {
    constexpr int64_t kCorrectionOff = 1;
    constexpr int64_t kCapitaliseWords = 1;
    using Test = bool (*)(const std::string&);
    // The tests are exact comparisons with different words, so no more than one can pass and the
    // order of the rows does not affect the result.
    static constexpr std::pair<Test, int64_t> kKeyboards[] = {
        {isEmail, 7},          {isPhone, 5},  {isURL, 3}, {isNumbersAndPunctuation, 2},
        {isLettersNumbers, 6}, {isNumpad, 4},
    };
    // The tests know lower case only, so this step is what lets "Email" pass isEmail; it then
    // gives {7, 1, 0}: e-mail keyboard, no correction, no capitalisation.
    std::string lower = asciiLowercased(keyword.value_or(""));
    for (const auto& [test, keyboard] : kKeyboards) {
        if (test(lower)) {
            return {keyboard, kCorrectionOff, 0};
        }
    }
    // An unset keyword arrives here as "", and so does an unlisted one: "date" gives {0, 0, 1}.
    return {0, 0, kCapitaliseWords};
}

void KLVJSSignupTableSectionGenericField::propertyDidChange(const std::string& name) {
    // `keyboard_` is derived from this property alone, so changes to the others leave it as it is.
    // A change to unset gives {0, 0, 1}, not zeros.
    if (name == "keyboardTypeInternalString") {
        keyboard_ = keyboardForKeyword(keyboardTypeInternalString());
    }
}

bool KLVJSSignupTableSectionGenericField::validateAfterReading(const Json* json) {
    // The reader also clears the property when the key is absent; only a key the back end sent
    // chooses a keyboard.
    if (!jsonSent(json, "keyboard_type")) {
        // Clearing the property has run propertyDidChange without a keyword and left {0, 0, 1};
        // this puts back {0, 0, 0}. It has to come after the properties are read, or the clearing
        // would overwrite it.
        keyboard_ = {};
    }
    return true;
}

} // namespace payment
