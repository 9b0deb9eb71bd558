/*
 * Binds a page's rows with the array descriptor that skips malformed members, unlike the detail
 * answer, whose items use the plain array descriptor.
 */
#include "payment/model/KLVJSHistoryListResponse.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVJSHistoryListResponse::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"items", JSONObjectArrayDescriptor::descriptorSkippingMalformedMembersWithJsonKey(
                      "items", ValueType::record<KLVJSHistoryListItem>(), true)},
    });
    return table;
}

} // namespace payment
