/*
 * Maps one choice's JSON onto its text and its ref, whose JSON keys equal the property names,
 * through a table built once on first use.
 */
#include "payment/model/KLVJSSignupFieldSelectionGroupItem.h"

namespace payment {

const TablePtr& KLVJSSignupFieldSelectionGroupItem::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"title", D::descriptorForStringWithJsonKey("title")},
        {"ref", D::descriptorForStringWithJsonKey("ref")},
    });
    return table;
}

} // namespace payment
