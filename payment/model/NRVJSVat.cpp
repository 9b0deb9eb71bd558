/*
 * Maps a VAT rate to JSON, leaves the default flag out of what it writes, and builds new rates
 * from a decimal.
 */
#include "payment/model/NRVJSVat.h"

#include "payment/model/NRVJSONKeyId.h"

namespace payment {

const TablePtr& NRVJSVat::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"identifier", D::descriptorForNumberWithJsonKey(NRVJSONKeyId)},
        {"label", D::descriptorForStringWithDefaultWithJsonKey("description")},
        {"tax", D::descriptorForStringWithDefaultWithJsonKey("rate")},
        {"defaultVAT",
         D::descriptorWithJsonKey("default", ValueType::number(), Value(Json(false)), true)},
    });
    return table;
}

Json NRVJSVat::proxyForJson() const {
    Json out = NRVJSONObject::proxyForJson();
    // Erases by JSON key, not by the property name defaultVAT. Only the local JSON changes, so the
    // record keeps its flag; erasing a key the object lacks does nothing.
    out.erase("default");
    return out;
}

std::shared_ptr<NRVJSVat> NRVJSVat::vatWithLabel(const std::string& label, const Decimal& tax) {
    auto vat = std::make_shared<NRVJSVat>();
    vat->setLabel(label);
    vat->setTax(tax.toString());
    // Set outright so that defaultVAT() answers false instead of none.
    vat->setDefaultVAT(false);
    return vat;
}

} // namespace payment
