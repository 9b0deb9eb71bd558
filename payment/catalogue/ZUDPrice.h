/*
 * Declares the price entity as a typed layer over ManagedObject: getters read by key on each call,
 * and the class keeps no fields of its own. Prices are created through priceInContext and usually
 * reached through their product, which orders them by value.
 */
#pragma once

#include "payment/catalogue/ZUDEntity.h"

namespace payment::catalogue {

// Declared here instead of included, since ZUDProduct.h does the same with ZUDPrice; shared
// pointers in the signatures do not need the full types.
class ZUDProduct;
class ZUDProductTransactionItem;

// A price of a product: `value` is the net amount in major units.
class ZUDPrice : public ManagedObject {
public:
    // The entity name under which prices are inserted and looked up in the model, so it has to
    // match the name used there.
    static constexpr const char* kEntityName = "Price";
    static const EntityDescription* entityDescriptionInContext(const ManagedObjectContext* c) {
        return catalogue::entityDescriptionInContext(kEntityName, c);
    }

    std::optional<long long> identifier() const { return integerValue("identifier"); }
    void setIdentifier(std::optional<long long> v);
    std::optional<std::string> label() const { return stringValue("label"); }
    void setLabel(std::optional<std::string> v);
    std::optional<Decimal> value() const { return decimalValue("value"); }
    void setValue(std::optional<Decimal> v);
    std::shared_ptr<ZUDProduct> product() const;
    void setProduct(const std::shared_ptr<ZUDProduct>& product);
    std::vector<std::shared_ptr<ZUDProductTransactionItem>> transactionItems() const;

    // The committed product, when it is one.
    std::shared_ptr<ZUDProduct> committedProduct() const;

    static std::shared_ptr<ZUDPrice> priceInContext(ManagedObjectContext* context,
                                                    const std::optional<std::string>& label,
                                                    const std::optional<Decimal>& netValue);
};

} // namespace payment::catalogue
