/*
 * Gives typed access to a catalogue product and the price records nested in it. Accessors turn
 * optionals into property values and back, so a missing value stays distinct from zero or empty
 * text. The stored data goes by property name, and the descriptor table links those names to the
 * JSON keys. Prices are read and replaced as a whole list, and priceForIdentifier searches that
 * list.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/NRVJSPrice.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// A catalogue product with its prices.
class NRVJSProduct : public JSONRecord<NRVJSProduct> {
public:
    static constexpr const char* kClassName = "NRVJSProduct";

    const TablePtr& jsonDescriptors() const override;

    // Sets the two texts and nothing else, so the caller adds an identifier or prices. An empty
    // subtitle is still stored as a text, since only an empty optional leaves a property unset.
    static std::shared_ptr<NRVJSProduct> productWithTitle(const std::string& title,
                                                          const std::string& subtitle);

    std::optional<long long> identifier() const { return integerValue("identifier"); }
    void setIdentifier(std::optional<long long> v) { setValue("identifier", optionalValue(v)); }
    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(const std::optional<std::string>& v) { setValue("title", optionalValue(v)); }
    std::optional<std::string> subtitle() const { return stringValue("subtitle"); }
    void setSubtitle(const std::optional<std::string>& v) {
        setValue("subtitle", optionalValue(v));
    }
    std::optional<std::string> imageUrl() const { return stringValue("imageUrl"); }
    void setImageUrl(const std::optional<std::string>& v) {
        setValue("imageUrl", optionalValue(v));
    }
    std::optional<long long> color() const { return integerValue("color"); }
    // The name here is the property name "color"; the JSON key color_id belongs in the table
    // alone.
    void setColor(std::optional<long long> v) { setValue("color", optionalValue(v)); }
    std::optional<long long> availability() const { return integerValue("availability"); }
    void setAvailability(std::optional<long long> v) { setValue("availability", optionalValue(v)); }
    std::optional<long long> stock() const { return integerValue("stock"); }
    void setStock(std::optional<long long> v) { setValue("stock", optionalValue(v)); }
    // Returns a vector of its own, so adding or removing entries in it leaves the product as it
    // was; pass the changed list to setPrices to store it.
    std::vector<std::shared_ptr<NRVJSPrice>> prices() const {
        return recordArray<NRVJSPrice>("prices");
    }
    void setPrices(const std::vector<std::shared_ptr<NRVJSPrice>>& v) {
        setRecordArray("prices", v);
    }
    std::optional<long long> shelfId() const { return integerValue("shelfId"); }
    void setShelfId(std::optional<long long> v) { setValue("shelfId", optionalValue(v)); }
    std::optional<long long> vatId() const { return integerValue("vatId"); }
    void setVatId(std::optional<long long> v) { setValue("vatId", optionalValue(v)); }

    // The first price whose identifier is numerically equal to `identifier`.
    std::shared_ptr<NRVJSPrice> priceForIdentifier(std::optional<double> identifier) const;
};

} // namespace payment
