/*
 * Gives typed access to a checkout answer whose values are held by NRVJSONObject, not in fields of
 * this class. The getters and setters pass a property name to the generic accessors, and that name
 * must be in jsonDescriptors for the value to take part in reading and writing JSON.
 * checkoutStatus is worked out from the status text on each call, so it follows setStatus without
 * being stored.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSCheckoutTransaction.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/NRVJSCheckoutStatus.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// The answer of the checkout, confirmation, cancellation, status and e-commerce checkout calls.
class NRVJSCheckoutResult : public JSONRecord<NRVJSCheckoutResult> {
public:
    static constexpr const char* kClassName = "NRVJSCheckoutResult";

    const TablePtr& jsonDescriptors() const override;

    // The pointer leads into the value the record holds, so don't use it after the property is set
    // again or the record is gone; null when no number is held.
    const Json* uniqueId() const { return numberValue("uniqueId"); }
    void setUniqueId(const std::optional<Json>& v) { setValue("uniqueId", optionalValue(v)); }
    std::optional<std::string> transactionCode() const { return stringValue("transactionCode"); }
    void setTransactionCode(const std::optional<std::string>& v) {
        setValue("transactionCode", optionalValue(v));
    }
    std::optional<std::string> merchantCode() const { return stringValue("merchantCode"); }
    void setMerchantCode(const std::optional<std::string>& v) {
        setValue("merchantCode", optionalValue(v));
    }
    std::optional<std::string> status() const { return stringValue("status"); }
    void setStatus(const std::optional<std::string>& v) { setValue("status", optionalValue(v)); }
    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(const std::optional<std::string>& v) { setValue("title", optionalValue(v)); }
    std::optional<std::string> message() const { return stringValue("message"); }
    void setMessage(const std::optional<std::string>& v) { setValue("message", optionalValue(v)); }
    std::optional<std::string> serverTransactionID() const {
        return stringValue("serverTransactionID");
    }
    void setServerTransactionID(const std::optional<std::string>& v) {
        setValue("serverTransactionID", optionalValue(v));
    }
    // The vector is built anew on each call: adding to it leaves the record as it was until
    // setScreens, while the screens themselves are shared with the record.
    std::vector<std::shared_ptr<KLVJSSignupScreen>> screens() const {
        return recordArray<KLVJSSignupScreen>("screens");
    }
    void setScreens(const std::vector<std::shared_ptr<KLVJSSignupScreen>>& v) {
        setRecordArray("screens", v);
    }
    // Null when unset or when the held record is of another class.
    std::shared_ptr<KLVJSCheckoutTransaction> checkoutTransaction() const {
        return recordValue<KLVJSCheckoutTransaction>("checkoutTransaction");
    }
    void setCheckoutTransaction(const std::shared_ptr<KLVJSCheckoutTransaction>& v) {
        setValue("checkoutTransaction", optionalRecord(v));
    }

    NRVJSCheckoutStatus checkoutStatus() const { return NRVJSCheckoutStatusFromString(status()); }
    // "<class name>: " and the properties by name.
    std::string description() const override;
};

} // namespace payment
