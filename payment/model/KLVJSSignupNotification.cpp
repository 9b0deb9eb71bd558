/*
 * Maps the message and title of a notification to JSON keys of the same names, in one table shared
 * by its instances.
 */
#include "payment/model/KLVJSSignupNotification.h"

namespace payment {

const TablePtr& KLVJSSignupNotification::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<DescriptorTable>(DescriptorTable{
        {"message", D::descriptorForStringWithJsonKey("message", true)},
        {"title", D::descriptorForStringWithJsonKey("title", true)},
    });
    return table;
}

} // namespace payment
