/*
 * Declares the record for a bank account's verification state: a status text, a description text
 * and an enum view of the status. Both texts are kept in the property store of the base record
 * under their property names, and status() reads the first of them.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// Unknown is what status() returns for an absent or unlisted text, so it does not mean that
// verification has not begun.
enum NRVJSBankAccountVerificationStatus : int {
    NRVJSBankAccountVerificationStatusUnknown = 0,
    NRVJSBankAccountVerificationStatusOpen = 1,
    NRVJSBankAccountVerificationStatusDetailsFilled = 2,
    NRVJSBankAccountVerificationStatusDepositSent = 3,
    NRVJSBankAccountVerificationStatusFullyVerified = 4,
    NRVJSBankAccountVerificationStatusBlockedByOps = 5,
    NRVJSBankAccountVerificationStatusExceededAttempts = 6,
};

// Where the verification of the merchant's bank account stands.
class NRVJSBankAccountStatus : public JSONRecord<NRVJSBankAccountStatus> {
public:
    static constexpr const char* kClassName = "NRVJSBankAccountStatus";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> statusString() const { return stringValue("statusString"); }
    // Takes the back end's text, not an enum value; a text status() does not list is still stored
    // as given.
    void setStatusString(const std::optional<std::string>& v) {
        setValue("statusString", optionalValue(v));
    }
    std::optional<std::string> descriptionString() const {
        return stringValue("descriptionString");
    }
    void setDescriptionString(const std::optional<std::string>& v) {
        setValue("descriptionString", optionalValue(v));
    }

    // Compared exactly: the back end writes these in capitals.
    NRVJSBankAccountVerificationStatus status() const;
    // The result is a new record, which the caller can change apart from this one.
    std::shared_ptr<NRVJSBankAccountStatus> copy() const;
};

} // namespace payment
