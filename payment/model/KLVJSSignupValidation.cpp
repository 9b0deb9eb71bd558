/*
 * Maps the JSON keys of a field's validation to the property names under which the accessors look
 * them up. The table describes the data and applies no rule itself.
 */
#include "payment/model/KLVJSSignupValidation.h"

namespace payment {

// The table is built on the first call and shared by all instances, so nothing in it may depend on
// the object asked.
const TablePtr& KLVJSSignupValidation::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The first string of a row must equal the name its accessor uses: "optional" is stored as
    // optionalInternalNumber, which isOptional() reads, and "type" as optionalInternalType, which
    // the Luhn and phone tests compare.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"optionalInternalNumber", D::descriptorForNumberWithJsonKey("optional", true)},
        {"regex", D::descriptorForStringWithJsonKey("regex", true)},
        {"regexDuringEntry",
         D::descriptorForStringWithDefaultWithJsonKey("regex_during_typing", true)},
        {"min", D::descriptorForNumberWithJsonKey("min", true)},
        {"max", D::descriptorForNumberWithJsonKey("max", true)},
        {"matches", D::descriptorForStringWithDefaultWithJsonKey("matches", true)},
        {"errorMessage", D::descriptorForStringWithDefaultWithJsonKey("error_message", true)},
        {"errorMessageDuringEntry",
         D::descriptorForStringWithDefaultWithJsonKey("error_during_typing", true)},
        {"optionalInternalType", D::descriptorForStringWithDefaultWithJsonKey("type", true)},
        {"phoneSpec", D::descriptorWithJsonKey(
                          "phone_spec", ValueType::record<KLVJSSignupPhoneSpec>(), Value(), true)},
    });
    return table;
}

} // namespace payment
