/*
 * Binds the properties of a history row to its JSON keys and defines when two rows are the same.
 * The table extends the one inherited from the event item, and isEqual and hash both work from the
 * identifier alone, so they must be changed together.
 */
#include "payment/model/KLVJSHistoryListItem.h"

#include <functional>

namespace payment {

const TablePtr& KLVJSHistoryListItem::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The qualified call takes the parent's table; a plain virtual call would come back here while
    // the static is still being initialised.
    static const TablePtr table = mergedTable(
        KLVJSHistoryEventItem::jsonDescriptors(),
        {
            {"amount", D::descriptorForNumberWithJsonKey("amount")},
            {"currencyCode", D::descriptorForStringWithJsonKey("currency")},
            {"identifier", D::descriptorForStringWithJsonKey("id")},
            {"payoutsReceivedNumber", D::descriptorForNumberWithJsonKey("payouts_received", true)},
            {"payoutsTotalNumber", D::descriptorForNumberWithJsonKey("payouts_total", true)},
            {"statusString", D::descriptorForStringWithJsonKey("status", true)},
            {"transactionDescription", D::descriptorForStringWithJsonKey("description", true)},
            {"timestampString", D::descriptorForStringWithJsonKey("timestamp")},
            {"transactionID", D::descriptorForStringWithJsonKey("transaction_id")},
            {"typeString", D::descriptorForStringWithJsonKey("type")},
            {"payoutTypeString", D::descriptorForStringWithJsonKey("payout_type", true)},
        });
    return table;
}

bool KLVJSHistoryListItem::isEqual(const NRVJSONObject* other) const {
    // The exact class is settled first, because the reference cast below throws on an object of
    // another type.
    if (other == nullptr || &other->objectClass() != &recordClass()) {
        return false;
    }
    auto otherIdentifier = dynamic_cast<const KLVJSHistoryListItem&>(*other).identifier();
    // Two rows that both lack an identifier are not equal.
    return identifier() && otherIdentifier && *identifier() == *otherIdentifier;
}

size_t KLVJSHistoryListItem::hash() const {
    // Equal rows have equal identifiers and so equal hashes. Rows without one share a hash, which
    // is allowed although isEqual keeps them apart.
    return std::hash<std::string>{}(identifier().value_or(""));
}

} // namespace payment
