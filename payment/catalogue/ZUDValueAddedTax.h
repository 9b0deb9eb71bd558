/*
 * Declares the managed object for a VAT rate, whose values are read from and written to the
 * store's object by key, with no fields of its own. Products link to it, and `multiplier` turns
 * its fraction into a factor for net amounts.
 */
#pragma once

#include "payment/catalogue/ZUDEntity.h"

namespace payment::catalogue {

class ZUDProduct;

// A VAT rate: `tax` is the fraction (0.19 for 19 %).
class ZUDValueAddedTax : public ManagedObject {
public:
    static constexpr const char* kEntityName = "ValueAddedTax";
    static const EntityDescription* entityDescriptionInContext(const ManagedObjectContext* c) {
        return catalogue::entityDescriptionInContext(kEntityName, c);
    }

    std::optional<long long> identifier() const { return integerValue("identifier"); }
    void setIdentifier(std::optional<long long> v);
    std::optional<std::string> label() const { return stringValue("label"); }
    void setLabel(std::optional<std::string> v);
    std::optional<Decimal> tax() const { return decimalValue("tax"); }
    void setTax(std::optional<Decimal> v);
    std::optional<long long> defaultVAT() const { return integerValue("defaultVAT"); }
    void setDefaultVAT(std::optional<long long> v);
    std::vector<std::shared_ptr<ZUDProduct>> products() const;

    // 1 + tax exactly; 1 without a rate.
    Decimal multiplier() const;

    // Null without a context. `taxPercentage` is stored unchanged as `tax`, so despite its name it
    // takes the fraction: 0.19, not 19.
    static std::shared_ptr<ZUDValueAddedTax>
    valueAddedTaxWithLabel(const std::optional<std::string>& label,
                           const std::optional<Decimal>& taxPercentage,
                           ManagedObjectContext* context);
};

} // namespace payment::catalogue
