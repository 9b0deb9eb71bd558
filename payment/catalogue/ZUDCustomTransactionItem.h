/*
 * Gives typed access to a free-amount sale line whose values are kept under attribute names rather
 * than in data members. The getters answer with optionals, so a value that was not set can be told
 * from zero or an empty text.
 */
#pragma once

#include "payment/catalogue/ZUDTransactionItem.h"

namespace payment::catalogue {

// A free amount sold: `price` is the net amount of one unit, `valueAddedTax` the rate itself.
class ZUDCustomTransactionItem : public ZUDTransactionItem {
public:
    // Used for looking up the entity description as well as for inserting a new item, so both mean
    // the same entity.
    static constexpr const char* kEntityName = "CustomTransactionItem";
    static const EntityDescription* entityDescriptionInContext(const ManagedObjectContext* c) {
        return catalogue::entityDescriptionInContext(kEntityName, c);
    }

    std::optional<std::string> label() const { return stringValue("label"); }
    void setLabel(std::optional<std::string> v);
    std::optional<Decimal> price() const { return decimalValue("price"); }
    void setPrice(std::optional<Decimal> v);
    std::optional<std::string> currencyCode() const { return stringValue("currencyCode"); }
    void setCurrencyCode(std::optional<std::string> v);
    std::optional<Decimal> valueAddedTax() const { return decimalValue("valueAddedTax"); }
    void setValueAddedTax(std::optional<Decimal> v);
    std::optional<std::string> valueAddedTaxLabel() const {
        return stringValue("valueAddedTaxLabel");
    }
    void setValueAddedTaxLabel(std::optional<std::string> v);
    std::optional<long long> vatId() const { return integerValue("vatId"); }
    void setVatId(std::optional<long long> v);

    // "19%", "5.5%", "0%".
    std::string valueAddedTaxPercentage() const;
    // A fraction, not a percentage: 0.19 stands for 19%. An item without a rate is taxed at 0.
    Decimal tax() const override { return valueAddedTax().value_or(Decimal()); }
    // The unit price with at least two decimals and no grouping: "3.00", "12.50", "0.125".
    std::string priceString() const;
    std::string stringForShelfDisplay() const;

    // The rate, its label and vatId are left unset; a caller that needs them sets them on the
    // returned item, after testing it for null.
    static std::shared_ptr<ZUDCustomTransactionItem> customTransactionItemInContext(
        ManagedObjectContext* context, const std::optional<std::string>& label,
        const std::optional<Decimal>& price, const std::optional<std::string>& currencyCode);
};

} // namespace payment::catalogue
