/*
 * Gives typed access to a shelf and the products on it, on top of the base record's storage by
 * property name. The order is plain data: nothing here sorts shelves or products by it.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/NRVJSProduct.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// A catalogue shelf: a named, ordered group of products.
class NRVJSShelf : public JSONRecord<NRVJSShelf> {
public:
    static constexpr const char* kClassName = "NRVJSShelf";

    const TablePtr& jsonDescriptors() const override;

    std::optional<long long> identifier() const { return integerValue("identifier"); }
    void setIdentifier(std::optional<long long> v) { setValue("identifier", optionalValue(v)); }
    std::optional<std::string> name() const { return stringValue("name"); }
    void setName(const std::optional<std::string>& v) { setValue("name", optionalValue(v)); }
    std::optional<long long> order() const { return integerValue("order"); }
    void setOrder(std::optional<long long> v) { setValue("order", optionalValue(v)); }
    // The vector is the caller's own; changing its length or sequence has no effect on the shelf
    // until it is handed to setProducts.
    std::vector<std::shared_ptr<NRVJSProduct>> products() const {
        return recordArray<NRVJSProduct>("products");
    }
    void setProducts(const std::vector<std::shared_ptr<NRVJSProduct>>& v) {
        setRecordArray("products", v);
    }
};

} // namespace payment
