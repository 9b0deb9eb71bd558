#include "payment/model/KLVJSHistoryListResponse.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/MalformedMembers.h"

namespace payment {

TablePtr KLVJSHistoryListResponse::jsonDescriptors() const {
    return std::make_shared<const DescriptorTable>(DescriptorTable{
        {"items", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                      "items", ValueType::record<KLVJSHistoryListItem>(), Value(), true)},
    });
}

RecordPtr KLVJSHistoryListResponse::readJson(const Json* json) {
    return readSkippingMalformedMembers(json, "items", KLVJSHistoryListItem::recordClass(),
                                        &JSONRecord::readJson);
}

} // namespace payment
