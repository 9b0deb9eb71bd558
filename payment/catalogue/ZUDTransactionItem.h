#pragma once

#include "payment/catalogue/ZUDEntity.h"

namespace payment::catalogue {

class ZUDTransaction;

// An item of a sale; the store inserts only its two sub-entities.
class ZUDTransactionItem : public ManagedObject {
public:
    static constexpr const char* kEntityName = "TransactionItem";
    static const EntityDescription* entityDescriptionInContext(const ManagedObjectContext* c) {
        return catalogue::entityDescriptionInContext(kEntityName, c);
    }

    std::optional<std::string> identifier() const { return stringValue("identifier"); }
    void setIdentifier(std::optional<std::string> v);
    std::optional<long long> quantity() const { return integerValue("quantity"); }
    void setQuantity(std::optional<long long> v);
    std::optional<Date> date() const { return dateValue("date"); }
    void setDate(std::optional<Date> v);
    std::shared_ptr<ZUDTransaction> transaction() const;

    // The VAT rate of the item; zero here.
    virtual Decimal tax() const { return Decimal(); }
};

} // namespace payment::catalogue
