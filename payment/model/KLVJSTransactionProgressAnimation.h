#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>
#include <vector>

namespace payment {

// Which card-entry gestures the reader animation plays, in turn.
class KLVJSTransactionProgressAnimation : public JSONRecord<KLVJSTransactionProgressAnimation> {
public:
    static constexpr const char* kClassName = "KLVJSTransactionProgressAnimation";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> type() const { return stringValue("type"); }
    void setType(const std::optional<std::string>& v) { setValue("type", optionalValue(v)); }
    // "swipe", "tap", or anything else for card insertion; none when unset.
    std::optional<std::vector<std::string>> optionsArray() const;
    void setOptionsArray(const std::optional<std::vector<std::string>>& v);

    // Both types set and equal, and both option lists set and equal in order.
    bool isEqualToAnimation(const KLVJSTransactionProgressAnimation* other) const;
};

} // namespace payment
