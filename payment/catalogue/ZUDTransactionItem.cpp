/*
 * Passes the values of a sale's item to the managed object under their keys, and follows the
 * item's link back to the sale it belongs to.
 */
#include "payment/catalogue/ZUDTransactionItem.h"

#include "payment/catalogue/ZUDTransaction.h"

namespace payment::catalogue {

void ZUDTransactionItem::setIdentifier(std::optional<std::string> v) {
    setOptional("identifier", v);
}
void ZUDTransactionItem::setQuantity(std::optional<long long> v) {
    setOptional("quantity", v);
}
void ZUDTransactionItem::setDate(std::optional<Date> v) {
    setOptional("date", v);
}

std::shared_ptr<ZUDTransaction> ZUDTransactionItem::transaction() const {
    return toOneAs<ZUDTransaction>("transaction");
}

} // namespace payment::catalogue
