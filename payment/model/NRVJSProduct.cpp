/*
 * Ties a product's properties to their JSON keys, prices included, and looks up one of its prices
 * by number. The lookup reads the same "prices" property that the table describes as an array of
 * price records.
 */
#include "payment/model/NRVJSProduct.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/NRVJSONKeyId.h"

namespace payment {

const TablePtr& NRVJSProduct::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The left names are the ones the accessors use, the right ones the JSON keys; they may
    // differ, as color and color_id do, so renaming one side does not rename the other.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"identifier", D::descriptorForNumberWithJsonKey(NRVJSONKeyId)},
        {"title", D::descriptorForStringWithDefaultWithJsonKey("title")},
        {"subtitle", D::descriptorForStringWithDefaultWithJsonKey("subtitle", true)},
        {"imageUrl", D::descriptorForStringWithDefaultWithJsonKey("image_url", true)},
        {"color", D::descriptorForNumberWithDefaultWithJsonKey("color_id", true)},
        {"availability", D::descriptorForNumberWithDefaultWithJsonKey("availability", true)},
        {"stock", D::descriptorForNumberWithDefaultWithJsonKey("stock", true)},
        {"prices", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                       "prices", ValueType::record<NRVJSPrice>(), Value())},
        {"shelfId", D::descriptorForNumberWithJsonKey("shelf_id", true)},
        {"vatId", D::descriptorWithJsonKey("vat_id", ValueType::number(), Value(Json(0)), true)},
    });
    return table;
}

std::shared_ptr<NRVJSProduct> NRVJSProduct::productWithTitle(const std::string& title,
                                                             const std::string& subtitle) {
    auto product = std::make_shared<NRVJSProduct>();
    product->setTitle(title);
    product->setSubtitle(subtitle);
    return product;
}

std::shared_ptr<NRVJSPrice>
NRVJSProduct::priceForIdentifier(std::optional<double> identifier) const {
    // Without this check an empty identifier would equal the empty identifierNumber() of a price
    // that has no identifier, and that price would be returned.
    if (!identifier) {
        return nullptr;
    }
    for (const auto& price : prices()) {
        // Compares two optional doubles: 7 finds a price sent as 7 or 7.0, and a price without a
        // number is passed over. With duplicates the earliest in the array wins.
        if (price->identifierNumber() == identifier) {
            return price;
        }
    }
    return nullptr;
}

} // namespace payment
