/*
 * Reads and writes a price's attributes and relations through the string-keyed accessors of
 * ManagedObject, where the keys must match the property names in the model.
 */
#include "payment/catalogue/ZUDPrice.h"

#include "payment/catalogue/ZUDProduct.h"
#include "payment/catalogue/ZUDProductTransactionItem.h"

namespace payment::catalogue {

void ZUDPrice::setIdentifier(std::optional<long long> v) {
    setOptional("identifier", v);
}
void ZUDPrice::setLabel(std::optional<std::string> v) {
    setOptional("label", v);
}
void ZUDPrice::setValue(std::optional<Decimal> v) {
    setOptional("value", v);
}

std::shared_ptr<ZUDProduct> ZUDPrice::product() const {
    return toOneAs<ZUDProduct>("product");
}

void ZUDPrice::setProduct(const std::shared_ptr<ZUDProduct>& product) {
    setToOne("product", product);
}

std::vector<std::shared_ptr<ZUDProductTransactionItem>> ZUDPrice::transactionItems() const {
    return toManyAs<ZUDProductTransactionItem>("transactionItems");
}

std::shared_ptr<ZUDProduct> ZUDPrice::committedProduct() const {
    return std::dynamic_pointer_cast<ZUDProduct>(committedToOne("product"));
}

// Inserts the price without linking it to a product; ZUDProduct::addPriceWithLabel does that
// afterwards. A null context gives nullptr, which callers have to check. A missing label or value
// is passed on as it is, so a price may exist without an amount.
std::shared_ptr<ZUDPrice> ZUDPrice::priceInContext(ManagedObjectContext* context,
                                                   const std::optional<std::string>& label,
                                                   const std::optional<Decimal>& netValue) {
    auto price = context ? context->insertNew<ZUDPrice>(kEntityName) : nullptr;
    if (price) {
        price->setLabel(label);
        price->setValue(netValue);
    }
    return price;
}

} // namespace payment::catalogue
