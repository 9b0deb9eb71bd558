#pragma once

#include "payment/catalogue/ZUDCustomTransactionItem.h"
#include "payment/model/NRVJSCustomItem.h"

#include <memory>

namespace payment::catalogue {

// The catalogue's side of the sync with the back end, and the conversion of store objects
// into back-end records.
class ZUDServerSyncManager {
public:
    // The free line item of a custom item: label, unit price text, quantity and VAT id; none
    // for no item.
    static std::shared_ptr<NRVJSCustomItem>
    jsonCustomItemFromCustomTransactionItem(const std::shared_ptr<ZUDCustomTransactionItem>& item);
};

} // namespace payment::catalogue
