/*
 * Binds a line item's properties to JSON keys and builds an item from its parts.
 */
#include "payment/model/NRVJSCustomItem.h"

namespace payment {

const TablePtr& NRVJSCustomItem::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // gross travels under the key "amount". quantity has the default 0, so a 0 read from JSON is
    // held as unset, and an unset quantity is written as 0.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"title", D::descriptorForStringWithDefaultWithJsonKey("title")},
        {"gross", D::descriptorForStringWithDefaultWithJsonKey("amount")},
        {"quantity", D::descriptorWithJsonKey("quantity", ValueType::number(), Value(Json(0)))},
        {"vatId", D::descriptorForNumberWithJsonKey("vat_id")},
    });
    return table;
}

std::shared_ptr<NRVJSCustomItem>
NRVJSCustomItem::customItemWithTitle(const std::string& title, const std::string& gross,
                                     long long quantity, std::optional<long long> vatId) {
    auto item = std::make_shared<NRVJSCustomItem>();
    item->setTitle(title);
    item->setGross(gross);
    item->setQuantity(quantity);
    item->setVatId(vatId);
    return item;
}

} // namespace payment
