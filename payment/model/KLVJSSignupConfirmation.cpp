/*
 * Describes how a confirmation's JSON fills its properties, with the notification read as a nested
 * record of its own class. The quoted property names must match those in the accessors, as nothing
 * compares them at compile time.
 */
#include "payment/model/KLVJSSignupConfirmation.h"

namespace payment {

const TablePtr& KLVJSSignupConfirmation::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<DescriptorTable>(DescriptorTable{
        {"showInternalNumber", D::descriptorForNumberWithJsonKey("show")},
        {"notification",
         D::descriptorWithJsonKey("notification", ValueType::record<KLVJSSignupNotification>(),
                                  Value())},
        {"buttonTitleOk", D::descriptorForStringWithDefaultWithJsonKey("ok_text")},
        {"buttonTitleCancel", D::descriptorForStringWithDefaultWithJsonKey("cancel_text")},
    });
    return table;
}

} // namespace payment
