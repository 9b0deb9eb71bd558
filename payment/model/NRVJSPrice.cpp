/*
 * Binds a price's properties to JSON keys, builds a price from a label and an amount, and turns
 * the amount text into a Decimal.
 */
#include "payment/model/NRVJSPrice.h"

#include "payment/model/NRVJSONKeyId.h"

namespace payment {

const TablePtr& NRVJSPrice::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"identifier", D::descriptorForNumberWithJsonKey(NRVJSONKeyId)},
        {"label", D::descriptorForStringWithDefaultWithJsonKey("description", true)},
        {"value", D::descriptorForStringWithDefaultWithJsonKey("net")},
        {"productId", D::descriptorForNumberWithJsonKey("product_id", true)},
    });
    return table;
}

std::shared_ptr<NRVJSPrice> NRVJSPrice::priceWithLabel(const std::string& label,
                                                       const std::string& value) {
    auto price = std::make_shared<NRVJSPrice>();
    price->setLabel(label);
    // The one-argument setValue sets the amount; NRVJSONObject's setValue takes a property name as
    // well.
    price->setValue(std::optional<std::string>(value));
    return price;
}

// Unset text and text that Decimal::parse gives no result for both end as a default Decimal, so a
// caller that must tell them apart has to look at value() first.
Decimal NRVJSPrice::decimalValue() const {
    std::optional<std::string> text = value();
    std::optional<Decimal> amount = text ? Decimal::parse(*text) : std::nullopt;
    return amount.value_or(Decimal());
}

} // namespace payment
