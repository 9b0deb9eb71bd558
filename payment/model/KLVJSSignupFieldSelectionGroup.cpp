#include "payment/model/KLVJSSignupFieldSelectionGroup.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

TablePtr KLVJSSignupFieldSelectionGroup::jsonDescriptors() const {
    return std::make_shared<const DescriptorTable>(DescriptorTable{
        {"title", JSONObjectDescriptor::descriptorForStringWithJsonKey("group_name", true)},
        {"values", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                       "values", ValueType::record<KLVJSSignupFieldSelectionGroupItem>(), Value())},
    });
}

} // namespace payment
