/*
 * Extends the section field's descriptors with display, a list of strings, and stores such a list.
 */
#include "payment/model/KLVJSSignupTableFieldSet.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVJSSignupTableFieldSet::jsonDescriptors() const {
    static const TablePtr table = mergedTable(
        KLVJSSignupTableSectionField::jsonDescriptors(),
        {{"display", JSONObjectArrayDescriptor::descriptorForArrayWithStringWithDefaultWithJsonKey(
                         "display")}},
        true);
    return table;
}

void KLVJSSignupTableFieldSet::setDisplay(const std::vector<std::string>& names) {
    // Converts the names one by one in their given order. An empty list is stored as an empty
    // array, not as a missing value.
    ValueArray members(names.begin(), names.end());
    setValue("display", Value(std::move(members)));
}

} // namespace payment
