/*
 * Keeps a sale's values under their keys in the managed object and sorts its items by entity or by
 * VAT rate. The groupings read the items afresh on each call and return vectors of their own. No
 * result means a sale without items; an empty list means there are items, but none of the entity
 * asked for.
 */
#include "payment/catalogue/ZUDTransaction.h"

#include "payment/catalogue/ZUDCustomTransactionItem.h"
#include "payment/catalogue/ZUDProductTransactionItem.h"

#include <chrono>

namespace payment::catalogue {

void ZUDTransaction::setDate(std::optional<Date> v) {
    setOptional("date", v);
}
void ZUDTransaction::setIdentifier(std::optional<std::string> v) {
    setOptional("identifier", v);
}
void ZUDTransaction::setPaymentType(std::optional<long long> v) {
    setOptional("paymentType", v);
}
void ZUDTransaction::setTotalAmount(std::optional<Decimal> v) {
    setOptional("totalAmount", v);
}

ZUDTransaction::Items ZUDTransaction::items() const {
    return toManyAs<ZUDTransactionItem>("items");
}

void ZUDTransaction::addItemsObject(const std::shared_ptr<ZUDTransactionItem>& item) {
    addToMany("items", item);
}

std::optional<ZUDTransaction::Items>
ZUDTransaction::itemsOfEntity(const std::string& entityName) const {
    Items all = items();
    if (all.empty()) {
        return std::nullopt;
    }
    Items matching;
    const ManagedObjectContext* context = managedObjectContext();
    for (const auto& item : all) {
        // Without a context there is no model to ask, so no item matches and the list stays empty.
        if (context && context->model().isKindOf(item->entity().name, entityName)) {
            matching.push_back(item);
        }
    }
    return matching;
}

std::optional<ZUDTransaction::Items> ZUDTransaction::productItems() const {
    return itemsOfEntity(ZUDProductTransactionItem::kEntityName);
}

std::optional<ZUDTransaction::Items> ZUDTransaction::customItems() const {
    return itemsOfEntity(ZUDCustomTransactionItem::kEntityName);
}

std::optional<std::map<Decimal, ZUDTransaction::Items>>
ZUDTransaction::itemsGroupedByVatRate() const {
    Items all = items();
    if (all.empty()) {
        return std::nullopt;
    }
    std::map<Decimal, Items> groups;
    for (const auto& item : all) {
        // Rates 0.19, 0.07, 0.19 give two groups, 0.07 with one item and 0.19 with two, in
        // ascending order of rate. `tax()` is virtual; an item that does not override it lands
        // under zero.
        groups[item->tax()].push_back(item);
    }
    return groups;
}

std::shared_ptr<ZUDTransaction>
ZUDTransaction::transactionInContext(ManagedObjectContext* context) {
    auto sale = context ? context->insertNew<ZUDTransaction>(kEntityName) : nullptr;
    if (sale) {
        sale->setDate(std::chrono::system_clock::now());
    }
    return sale;
}

} // namespace payment::catalogue
