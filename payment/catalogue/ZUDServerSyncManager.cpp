/*
 * Turns a custom sale line into a line item record, where a missing label becomes empty text and a
 * missing quantity becomes zero.
 */
#include "payment/catalogue/ZUDServerSyncManager.h"

namespace payment::catalogue {

std::shared_ptr<NRVJSCustomItem> ZUDServerSyncManager::jsonCustomItemFromCustomTransactionItem(
    const std::shared_ptr<ZUDCustomTransactionItem>& item) {
    if (!item) {
        return nullptr;
    }
    return NRVJSCustomItem::customItemWithTitle(item->label().value_or(""), item->priceString(),
                                                item->quantity().value_or(0), item->vatId());
}

} // namespace payment::catalogue
