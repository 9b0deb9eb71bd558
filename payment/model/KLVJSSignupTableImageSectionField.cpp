/*
 * Builds the JSON table of an image field from the generic field's table, less two entries and
 * plus a subtitle, once on the first call.
 */
#include "payment/model/KLVJSSignupTableImageSectionField.h"

namespace payment {

const TablePtr& KLVJSSignupTableImageSectionField::jsonDescriptors() const {
    static const TablePtr table = [this] {
        // The erasing below works on a copy, because the generic field's own table is shared.
        auto generic = std::make_shared<DescriptorTable>(
            *KLVJSSignupTableSectionGenericField::jsonDescriptors());
        generic->erase("validation");
        generic->erase("possibleValues");
        return mergedTable(
            generic,
            {{"subtitle",
              JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey("subtitle", true)}},
            false);
    }();
    return table;
}

} // namespace payment
