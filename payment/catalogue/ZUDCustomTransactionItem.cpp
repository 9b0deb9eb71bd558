/*
 * Creates, fills and formats the sale line for a free amount. The setters store their value under
 * the attribute's name, and an empty optional is passed on as it is. The text methods read the
 * values back with defaults, so an item without a price or rate still gives a text.
 */
#include "payment/catalogue/ZUDCustomTransactionItem.h"

#include "payment/catalogue/ZUDProduct.h"

#include <chrono>

namespace payment::catalogue {

void ZUDCustomTransactionItem::setLabel(std::optional<std::string> v) {
    setOptional("label", v);
}
void ZUDCustomTransactionItem::setPrice(std::optional<Decimal> v) {
    setOptional("price", v);
}
void ZUDCustomTransactionItem::setCurrencyCode(std::optional<std::string> v) {
    setOptional("currencyCode", v);
}
void ZUDCustomTransactionItem::setValueAddedTax(std::optional<Decimal> v) {
    setOptional("valueAddedTax", v);
}
void ZUDCustomTransactionItem::setValueAddedTaxLabel(std::optional<std::string> v) {
    setOptional("valueAddedTaxLabel", v);
}
void ZUDCustomTransactionItem::setVatId(std::optional<long long> v) {
    setOptional("vatId", v);
}

// A rate of 0.055 becomes 5.5 and gives "5.5%". When the shift yields no number the text is "0%",
// the same as for an item without a rate.
std::string ZUDCustomTransactionItem::valueAddedTaxPercentage() const {
    // × 100 moves the point: exact, never rounded.
    std::optional<Decimal> percent = tax().multipliedByPowerOf10(2);
    return (percent ? percent->toString() : std::string("0")) + "%";
}

// "3" has no decimals and "12.5" has one, so they become "3.00" and "12.50"; "0.125" has three and
// is returned unrounded.
std::string ZUDCustomTransactionItem::priceString() const {
    Decimal value = price().value_or(Decimal());
    std::string text = value.toString();
    size_t point = text.find('.');
    size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
    // Fewer than two decimals are padded, which is exact.
    return decimals >= 2 ? text : value.stringValueTwoDecimalDigits();
}

std::string ZUDCustomTransactionItem::stringForShelfDisplay() const {
    return ZUDProduct::stringForShelfDisplay(label());
}

std::shared_ptr<ZUDCustomTransactionItem> ZUDCustomTransactionItem::customTransactionItemInContext(
    ManagedObjectContext* context, const std::optional<std::string>& label,
    const std::optional<Decimal>& price, const std::optional<std::string>& currencyCode) {
    // Without a context, or when the insertion gives nothing, the result is null and no field is
    // set.
    auto item = context ? context->insertNew<ZUDCustomTransactionItem>(kEntityName) : nullptr;
    if (item) {
        item->setPrice(price);
        item->setLabel(label);
        item->setCurrencyCode(currencyCode);
        item->setQuantity(1);
        item->setDate(std::chrono::system_clock::now());
    }
    return item;
}

} // namespace payment::catalogue
