/*
 * Maps a group's JSON onto a heading and a list of choices. The heading comes from "group_name",
 * and each element of "values" is read as an item record through that class's own table.
 */
#include "payment/model/KLVJSSignupFieldSelectionGroup.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVJSSignupFieldSelectionGroup::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"title", JSONObjectDescriptor::descriptorForStringWithJsonKey("group_name", true)},
        {"values", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                       "values", ValueType::record<KLVJSSignupFieldSelectionGroupItem>(), Value())},
    });
    return table;
}

} // namespace payment
