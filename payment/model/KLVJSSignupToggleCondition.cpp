/*
 * Tests a toggle condition by looking up the entered value of one field and comparing it with the
 * accepted strings. Nothing is remembered between calls, so the result is only as current as the
 * values passed in.
 */
#include "payment/model/KLVJSSignupToggleCondition.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/JsonAccess.h"

#include <algorithm>

namespace payment {

const TablePtr& KLVJSSignupToggleCondition::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"values",
         JSONObjectArrayDescriptor::descriptorForArrayWithStringWithDefaultWithJsonKey("values")},
        {"ref", JSONObjectDescriptor::descriptorForStringWithJsonKey("field_ref")},
    });
    return table;
}

void KLVJSSignupToggleCondition::setValues(const std::vector<std::string>& values) {
    setValue("values", Value(ValueArray(values.begin(), values.end())));
}

bool KLVJSSignupToggleCondition::holdsFor(const Json& enteredValues) const {
    std::optional<std::string> key = ref();
    std::optional<std::string> entered = key ? stringForKey(enteredValues, *key) : std::nullopt;
    // A condition without a ref, or a field with no entered string, does not hold, even when "" is
    // among the accepted values.
    if (!entered) {
        return false;
    }
    std::vector<std::string> accepted = values();
    // The comparison is exact, letter case included: with values ["yes"], an entered "Yes" does
    // not hold.
    return std::find(accepted.begin(), accepted.end(), *entered) != accepted.end();
}

} // namespace payment
