/*
 * Reads a form section, decides whether its conditions hold, and finds its fields by ref. The JSON
 * table depends on the class of the object: image sections read `fields` as image fields, other
 * sections as fields whose class follows from their type. After reading, a section whose
 * conditions were sent but left unset is refused. Lookups and condition checks then work on the
 * stored records.
 */
#include "payment/model/KLVJSSignupTableSection.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/JsonSent.h"
#include "payment/model/KLVJSSignupImageTableSection.h"
#include "payment/model/KLVJSSignupTableImageSectionField.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

#include <algorithm>

namespace payment {

const TablePtr& KLVJSSignupTableSection::jsonDescriptors() const {
    // Each case has its own static, so both tables can exist side by side; a single static would
    // keep the table of whichever class asked first.
    if (&objectClass() == &KLVJSSignupImageTableSection::recordClass()) {
        static const TablePtr imageFields =
            tableWithFields(ValueType::record<KLVJSSignupTableImageSectionField>());
        return imageFields;
    }
    static const TablePtr fields =
        tableWithFields(ValueType::record<KLVJSSignupTableSectionField>());
    return fields;
}

// Only `fields` varies with the argument; the field set is read as a KLVJSSignupTableSectionField
// in both tables.
TablePtr KLVJSSignupTableSection::tableWithFields(ValueType fieldClass) {
    using A = JSONObjectArrayDescriptor;
    return std::make_shared<const DescriptorTable>(DescriptorTable{
        {"toggleConditions",
         A::descriptorWithJsonKey("toggle_conditions",
                                  ValueType::record<KLVJSSignupToggleCondition>(), Value(), true)},
        {"title", JSONObjectDescriptor::descriptorForStringWithJsonKey("title", true)},
        {"ref", JSONObjectDescriptor::descriptorForStringWithJsonKey("ref", true)},
        {"fields", A::descriptorWithJsonKey("fields", fieldClass, Value())},
        {"fieldset",
         JSONObjectDescriptor::descriptorWithJsonKey(
             "fieldset", ValueType::record<KLVJSSignupTableSectionField>(), Value(), true)},
    });
}

bool KLVJSSignupTableSection::validateAfterReading(const Json* json) {
    // Both tests are needed: unset alone may just mean that the section came without conditions,
    // which is allowed.
    if (jsonSent(json, "toggle_conditions") && value("toggleConditions").isUnset()) {
        platform::log("form section " + platform::quotedForConsole(ref().value_or("")) +
                      " refused: its toggle conditions do not read");
        return false;
    }
    return true;
}

bool KLVJSSignupTableSection::checkToggleConditions(const Json& enteredValues) const {
    auto conditions = toggleConditions();
    return std::any_of(conditions.begin(), conditions.end(),
                       [&](const auto& condition) { return condition->holdsFor(enteredValues); });
}

std::shared_ptr<KLVJSSignupTableSectionField>
KLVJSSignupTableSection::tableSectionFieldForRef(const std::optional<std::string>& ref) const {
    if (!ref) {
        return nullptr;
    }
    for (auto& field : fields()) {
        // A field without a ref never equals a string, so it is passed over.
        if (field->ref() == *ref) {
            return field;
        }
    }
    return nullptr;
}

std::shared_ptr<KLVJSSignupTableSectionGenericField>
KLVJSSignupTableSection::tableSectionGenericFieldForRef(
    const std::optional<std::string>& ref) const {
    // The cast gives null both for a ref not found and for a field of another class, so callers
    // cannot tell the two apart. A later generic field with the same ref is not tried.
    return std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(
        tableSectionFieldForRef(ref));
}

} // namespace payment
