#pragma once

#include "payment/catalogue/ZUDTransactionItem.h"

namespace payment::catalogue {

class ZUDPrice;

// A catalogue price sold.
class ZUDProductTransactionItem : public ZUDTransactionItem {
public:
    static constexpr const char* kEntityName = "ProductTransactionItem";
    static const EntityDescription* entityDescriptionInContext(const ManagedObjectContext* c) {
        return catalogue::entityDescriptionInContext(kEntityName, c);
    }

    std::shared_ptr<ZUDPrice> productPrice() const;
    void setProductPrice(const std::shared_ptr<ZUDPrice>& price);

    // The rate of the price's product's VAT; zero when a link is missing.
    Decimal tax() const override;

    static std::shared_ptr<ZUDProductTransactionItem>
    transactionItemInContext(ManagedObjectContext* context, const std::shared_ptr<ZUDPrice>& price,
                             long long quantity);
};

} // namespace payment::catalogue
