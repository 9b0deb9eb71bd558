#pragma once

#include "payment/model/KLVJSHistoryEventItem.h"

#include <cstddef>
#include <optional>
#include <string>

namespace payment {

// One row of the transaction history list. Rows are the same row when their identifiers are,
// so a row met again on another page is recognised.
class KLVJSHistoryListItem : public JSONRecord<KLVJSHistoryListItem, KLVJSHistoryEventItem> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryListItem";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> identifier() const { return stringValue("identifier"); }
    void setIdentifier(const std::optional<std::string>& v) {
        setValue("identifier", optionalValue(v));
    }
    std::optional<std::string> transactionID() const { return stringValue("transactionID"); }
    std::optional<std::string> transactionDescription() const {
        return stringValue("transactionDescription");
    }

    // Only a row of exactly this class with an equal identifier.
    bool isEqual(const NRVJSONObject* other) const;
    size_t hash() const;
};

} // namespace payment
