/*
 * Binds the refund terms to their JSON keys and builds a placeholder record without reading any
 * JSON.
 */
#include "payment/model/KLVJSHistoryRefundDetail.h"

namespace payment {

const TablePtr& KLVJSHistoryRefundDetail::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"reference", D::descriptorForStringWithJsonKey("reference")},
        {"authenticationTypeString", D::descriptorForStringWithJsonKey("authentication")},
        {"disclaimerTypeString", D::descriptorForStringWithJsonKey("disclaimer", true)},
    });
    return table;
}

std::shared_ptr<KLVJSHistoryRefundDetail> KLVJSHistoryRefundDetail::dummyReference() {
    auto detail = std::make_shared<KLVJSHistoryRefundDetail>();
    detail->setReference("reference");
    // Stored as text, just like a value that was read, so authenticationType converts it in the
    // same way. The disclaimer is simply left unset.
    detail->setAuthenticationTypeString("PASSWORD");
    return detail;
}

} // namespace payment
