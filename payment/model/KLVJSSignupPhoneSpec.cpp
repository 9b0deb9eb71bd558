/*
 * Describes how a phone spec is read: one local rule and a list of country rules.
 */
#include "payment/model/KLVJSSignupPhoneSpec.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVJSSignupPhoneSpec::jsonDescriptors() const {
    // The same record type serves both entries, as a single value under local_country and as the
    // array's member type under countries.
    auto rule = ValueType::record<KLVJSPhoneValidationRule>();
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"localPhoneValidationRule",
         JSONObjectDescriptor::descriptorWithJsonKey("local_country", rule, Value())},
        {"phoneValidationRules",
         JSONObjectArrayDescriptor::descriptorWithJsonKey("countries", rule, Value(), true)},
    });
    return table;
}

} // namespace payment
