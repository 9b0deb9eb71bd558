/*
 * Describes how the switch's ref, initial state, text and directive are read from JSON, in one
 * table built on first use and shared by all switches.
 */
#include "payment/model/KLVJSSwitchControl.h"

namespace payment {

const TablePtr& KLVJSSwitchControl::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<DescriptorTable>(DescriptorTable{
        {"ref", D::descriptorForStringWithDefaultWithJsonKey("ref")},
        {"defaultValue", D::descriptorForNumberWithJsonKey("default_value")},
        {"text", D::descriptorForStringWithDefaultWithJsonKey("text")},
        {"directive",
         D::descriptorWithJsonKey("directive", ValueType::record<KLVJSSignupDirective>(), Value())},
    });
    return table;
}

} // namespace payment
