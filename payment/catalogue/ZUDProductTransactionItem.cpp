/*
 * Stores the price behind a sale line, makes new lines in a context and works out their tax. No
 * tax is stored here, so a line answers with the rate its product has when asked.
 */
#include "payment/catalogue/ZUDProductTransactionItem.h"

#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProduct.h"
#include "payment/catalogue/ZUDValueAddedTax.h"

#include <chrono>

namespace payment::catalogue {

std::shared_ptr<ZUDPrice> ZUDProductTransactionItem::productPrice() const {
    return toOneAs<ZUDPrice>("productPrice");
}

void ZUDProductTransactionItem::setProductPrice(const std::shared_ptr<ZUDPrice>& price) {
    setToOne("productPrice", price);
}

// A VAT record without a tax value also gives zero, so zero does not prove a missing link.
Decimal ZUDProductTransactionItem::tax() const {
    auto price = productPrice();
    auto product = price ? price->product() : nullptr;
    auto vat = product ? product->valueAddedTax() : nullptr;
    return vat ? vat->tax().value_or(Decimal()) : Decimal();
}

std::shared_ptr<ZUDProductTransactionItem> ZUDProductTransactionItem::transactionItemInContext(
    ManagedObjectContext* context, const std::shared_ptr<ZUDPrice>& price, long long quantity) {
    // Without a context there is no item and the result is null.
    auto item = context ? context->insertNew<ZUDProductTransactionItem>(kEntityName) : nullptr;
    if (item) {
        item->setProductPrice(price);
        item->setQuantity(quantity);
        item->setDate(std::chrono::system_clock::now());
    }
    return item;
}

} // namespace payment::catalogue
