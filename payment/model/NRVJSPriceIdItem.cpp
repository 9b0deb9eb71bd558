/*
 * Maps a checkout line item to JSON through one table from property names to JSON keys, and builds
 * an item from a price id and a quantity.
 */
#include "payment/model/NRVJSPriceIdItem.h"

#include "payment/model/NRVJSONKeyId.h"

namespace payment {

const TablePtr& NRVJSPriceIdItem::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Built on the first call and shared by later ones; C++ runs this initialisation once even
    // when threads race.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"priceId", D::descriptorForNumberWithJsonKey(NRVJSONKeyId)},
        {"quantity", D::descriptorWithJsonKey("quantity", ValueType::number(), Value(Json(0)))},
    });
    return table;
}

std::shared_ptr<NRVJSPriceIdItem>
NRVJSPriceIdItem::priceIdItemWithPriceId(std::optional<long long> priceId, long long quantity) {
    auto item = std::make_shared<NRVJSPriceIdItem>();
    // An empty priceId goes through optionalValue and leaves the property unset.
    item->setPriceId(priceId);
    item->setQuantity(quantity);
    return item;
}

} // namespace payment
