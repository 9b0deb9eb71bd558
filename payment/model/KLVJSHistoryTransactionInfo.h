/*
 * Extends the base history item with facts about the transaction and its account, kept as text
 * under property names. The account type is the one value converted here.
 */
#pragma once

#include "payment/model/KLVJSHistoryBaseItem.h"

#include <optional>
#include <string>

namespace payment {

// Facts of the transaction a detail answer describes.
class KLVJSHistoryTransactionInfo
    : public JSONRecord<KLVJSHistoryTransactionInfo, KLVJSHistoryBaseItem> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryTransactionInfo";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> lastFourDigits() const { return stringValue("lastFourDigits"); }
    std::optional<std::string> transactionCode() const { return stringValue("transactionCode"); }
    std::optional<std::string> subaccount() const { return stringValue("subaccount"); }
    std::optional<std::string> accountTypeString() const {
        return stringValue("accountTypeString");
    }

    // The code is not stored; it follows accountTypeString at each call, and missing text is left
    // to the conversion function.
    KLVJSHistoryAccountType accountType() const {
        return KLVJSHistoryAccountTypeForString(accountTypeString());
    }
};

} // namespace payment
