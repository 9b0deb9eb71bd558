#pragma once

#include "payment/catalogue/ZUDEntity.h"

#include <map>
#include <optional>
#include <vector>

namespace payment::catalogue {

class ZUDTransactionItem;
class ZUDProductTransactionItem;
class ZUDCustomTransactionItem;

// A sale.
class ZUDTransaction : public ManagedObject {
public:
    static constexpr const char* kEntityName = "Transaction";
    static const EntityDescription* entityDescriptionInContext(const ManagedObjectContext* c) {
        return catalogue::entityDescriptionInContext(kEntityName, c);
    }
    using Items = std::vector<std::shared_ptr<ZUDTransactionItem>>;

    std::optional<Date> date() const { return dateValue("date"); }
    void setDate(std::optional<Date> v);
    std::optional<std::string> identifier() const { return stringValue("identifier"); }
    void setIdentifier(std::optional<std::string> v);
    std::optional<long long> paymentType() const { return integerValue("paymentType"); }
    void setPaymentType(std::optional<long long> v);
    std::optional<Decimal> totalAmount() const { return decimalValue("totalAmount"); }
    void setTotalAmount(std::optional<Decimal> v);
    Items items() const;
    void addItemsObject(const std::shared_ptr<ZUDTransactionItem>& item);

    // Items of the entity or its sub-entities; none when the sale has no items at all.
    std::optional<Items> itemsOfEntity(const std::string& entityName) const;
    std::optional<Items> productItems() const;
    std::optional<Items> customItems() const;
    // Items by their VAT rate (equal rates share one key); none when the sale has no items.
    std::optional<std::map<Decimal, Items>> itemsGroupedByVatRate() const;

    // A new sale dated now; none without a context.
    static std::shared_ptr<ZUDTransaction> transactionInContext(ManagedObjectContext* context);
};

} // namespace payment::catalogue
