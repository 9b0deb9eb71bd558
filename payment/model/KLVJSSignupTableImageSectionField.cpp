#include "payment/model/KLVJSSignupTableImageSectionField.h"

namespace payment {

TablePtr KLVJSSignupTableImageSectionField::jsonDescriptors() const {
    auto generic =
        std::make_shared<DescriptorTable>(*KLVJSSignupTableSectionGenericField::jsonDescriptors());
    generic->erase("validation");
    generic->erase("possibleValues");
    return mergedTable(
        generic,
        {{"subtitle",
          JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey("subtitle", true)}},
        false);
}

} // namespace payment
