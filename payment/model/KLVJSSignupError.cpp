/*
 * Maps an error's JSON onto its properties through a table built on the first call and reused
 * afterwards. The property "ref" is filled from "field_ref"; the other keys equal their property
 * names.
 */
#include "payment/model/KLVJSSignupError.h"

namespace payment {

const TablePtr& KLVJSSignupError::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<DescriptorTable>(DescriptorTable{
        {"error", D::descriptorForStringWithJsonKey("error", true)},
        {"ref", D::descriptorForStringWithJsonKey("field_ref")},
        {"message", D::descriptorForStringWithJsonKey("message")},
        {"value", D::descriptorForStringWithJsonKey("value", true)},
    });
    return table;
}

} // namespace payment
