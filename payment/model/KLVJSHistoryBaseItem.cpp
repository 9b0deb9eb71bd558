/*
 * Maps the card, payment and payout fields shared by history entries to their JSON keys.
 */
#include "payment/model/KLVJSHistoryBaseItem.h"

namespace payment {

const TablePtr& KLVJSHistoryBaseItem::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The texts and the count are stored as they come; translating codes into enums is left to the
    // header's accessors. Note that installmentsNumber is read from "installments_count".
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"cardTypeString", D::descriptorForStringWithJsonKey("card_type", true)},
        {"installmentsNumber", D::descriptorForNumberWithJsonKey("installments_count", true)},
        {"paymentTypeString", D::descriptorForStringWithJsonKey("payment_type", true)},
        {"payoutPlanString", D::descriptorForStringWithJsonKey("payout_plan", true)},
    });
    return table;
}

} // namespace payment
