/*
 * Keeps a VAT rate's values under their keys in the managed object, lists the products linked to
 * it and derives the factor from net to gross.
 */
#include "payment/catalogue/ZUDValueAddedTax.h"

#include "payment/catalogue/ZUDProduct.h"

namespace payment::catalogue {

void ZUDValueAddedTax::setIdentifier(std::optional<long long> v) {
    setOptional("identifier", v);
}
void ZUDValueAddedTax::setLabel(std::optional<std::string> v) {
    setOptional("label", v);
}
void ZUDValueAddedTax::setTax(std::optional<Decimal> v) {
    setOptional("tax", v);
}
void ZUDValueAddedTax::setDefaultVAT(std::optional<long long> v) {
    setOptional("defaultVAT", v);
}

std::vector<std::shared_ptr<ZUDProduct>> ZUDValueAddedTax::products() const {
    return toManyAs<ZUDProduct>("products");
}

// A rate of 0.19 gives 1.19, so a net 10.00 becomes 11.90 gross; a missing rate counts as zero.
Decimal ZUDValueAddedTax::multiplier() const {
    // The sum of two exact decimals is exact: no rounding is involved.
    return tax().value_or(Decimal()) + Decimal::fromInteger(1);
}

std::shared_ptr<ZUDValueAddedTax>
ZUDValueAddedTax::valueAddedTaxWithLabel(const std::optional<std::string>& label,
                                         const std::optional<Decimal>& taxPercentage,
                                         ManagedObjectContext* context) {
    auto vat = context ? context->insertNew<ZUDValueAddedTax>(kEntityName) : nullptr;
    // The identifier and `defaultVAT` are not set here; a caller that needs them sets them
    // afterwards.
    if (vat) {
        vat->setLabel(label);
        vat->setTax(taxPercentage);
    }
    return vat;
}

} // namespace payment::catalogue
