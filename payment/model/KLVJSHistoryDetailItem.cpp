/*
 * Extends the history event's field table with a transaction's own fields and answers three
 * derived questions: the payment type, whether a refund is possible and where the sale took place.
 * Payment, payout and refund data are read as nested records, while the location stays a plain
 * dictionary that coordinate() reads on demand. The derived answers are worked out on each call,
 * so they follow later changes such as setRefundDetail.
 */
#include "payment/model/KLVJSHistoryDetailItem.h"

#include "payment/model/JsonAccess.h"

namespace payment {

const TablePtr& KLVJSHistoryDetailItem::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Starts from the parent's table, so the inherited getters find their fields on a detail item
    // too. The merge runs once, on the first call.
    static const TablePtr table = mergedTable(
        KLVJSHistoryEventItem::jsonDescriptors(),
        {
            {"amount", D::descriptorForNumberWithJsonKey("amount", true)},
            {"currencyCode", D::descriptorForStringWithJsonKey("currency", true)},
            {"identifier", D::descriptorForStringWithJsonKey("id", true)},
            {"payoutsReceivedNumber", D::descriptorForNumberWithJsonKey("payouts_received", true)},
            {"payoutsTotalNumber", D::descriptorForNumberWithJsonKey("payouts_total", true)},
            {"statusString", D::descriptorForStringWithJsonKey("status", true)},
            {"timestampString", D::descriptorForStringWithJsonKey("timestamp", true)},
            {"transactionID", D::descriptorForStringWithJsonKey("transaction_id", true)},
            {"payoutID", D::descriptorForStringWithJsonKey("payout_id", true)},
            {"typeString", D::descriptorForStringWithJsonKey("type", true)},
            {"payoutTypeString", D::descriptorForStringWithJsonKey("payout_type", true)},
            {"receiptCode", D::descriptorForStringWithJsonKey("receipt_code", true)},
            {"locationDict",
             D::descriptorWithJsonKey("location", ValueType::dictionary(), Value(), true)},
            {"paymentDetail",
             D::descriptorWithJsonKey(
                 "payment_details", ValueType::record<KLVJSHistoryPaymentDetail>(), Value(), true)},
            {"payoutDetail", D::descriptorWithJsonKey("payout_details",
                                                      ValueType::record<KLVJSHistoryPayoutDetail>(),
                                                      Value(), true)},
            {"refundDetail",
             D::descriptorWithJsonKey("refund", ValueType::record<KLVJSHistoryRefundDetail>(),
                                      Value(), true)},
        });
    return table;
}

KLVJSHistoryItemPaymentType KLVJSHistoryDetailItem::paymentType() const {
    // 0 means no override, so setPaymentType(0) brings back the type that was sent. With 2 set,
    // the answer is Cash even if the back end sent "POS". The stored paymentTypeString is not
    // touched either way.
    if (paymentTypeOverride_ != 0) {
        return static_cast<KLVJSHistoryItemPaymentType>(paymentTypeOverride_);
    }
    return KLVJSHistoryEventItem::paymentType();
}

bool KLVJSHistoryDetailItem::isRefundable() const {
    auto refund = refundDetail();
    // A refund record alone is not enough; without a reference the item does not count as
    // refundable.
    return refund && refund->reference();
}

LocationCoordinate KLVJSHistoryDetailItem::coordinate() const {
    const Json* location = locationDict();
    // A missing location leaves both pointers null, so the one check below covers it together with
    // a missing latitude or longitude.
    const Json* latitude = location ? numberForKey(*location, "latitude") : nullptr;
    const Json* longitude = location ? numberForKey(*location, "longitude") : nullptr;
    // Both values are needed, and a JSON true or false is not accepted as a number of degrees.
    if (!latitude || !longitude || latitude->is_boolean() || longitude->is_boolean()) {
        return LocationCoordinate::invalid();
    }
    LocationCoordinate coordinate{latitude->get<double>(), longitude->get<double>()};
    // One value out of range discards the pair: latitude 95 with longitude 10 gives (-180, -180),
    // not a clipped position. That result fails isValid() because its latitude is below -90, while
    // (0, 0) remains a valid place.
    return coordinate.isValid() ? coordinate : LocationCoordinate::invalid();
}

} // namespace payment
