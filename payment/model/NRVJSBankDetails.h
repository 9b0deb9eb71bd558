/*
 * Declares the record of a payout account, with typed accessors over the base record's property
 * store. Each getter and its setter use the same property name, which is also the name in the
 * descriptor table, so a rename has to be made in all three places. The fields are independent:
 * setting one neither checks nor updates another. The verification state is a nested record with
 * its own accessors.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/NRVJSBankAccountStatus.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The bank account the merchant is paid out to.
class NRVJSBankDetails : public JSONRecord<NRVJSBankDetails> {
public:
    static constexpr const char* kClassName = "NRVJSBankDetails";

    const TablePtr& jsonDescriptors() const override;

    // Held apart from maskedAccountNumber; neither is worked out from the other, so code that
    // shows an account should pick the masked one.
    std::optional<std::string> accountNumberString() const {
        return stringValue("accountNumberString");
    }
    void setAccountNumberString(const std::optional<std::string>& v) {
        setValue("accountNumberString", optionalValue(v));
    }
    std::optional<std::string> swiftCode() const { return stringValue("swiftCode"); }
    void setSwiftCode(const std::optional<std::string>& v) {
        setValue("swiftCode", optionalValue(v));
    }
    std::optional<std::string> ibanCode() const { return stringValue("ibanCode"); }
    void setIbanCode(const std::optional<std::string>& v) {
        setValue("ibanCode", optionalValue(v));
    }
    std::optional<std::string> maskedAccountNumber() const {
        return stringValue("maskedAccountNumber");
    }
    void setMaskedAccountNumber(const std::optional<std::string>& v) {
        setValue("maskedAccountNumber", optionalValue(v));
    }
    // The pointer can be empty, so test it before use, as copy() does.
    std::shared_ptr<NRVJSBankAccountStatus> accountStatus() const {
        return recordValue<NRVJSBankAccountStatus>("accountStatus");
    }
    // Replaces the whole nested record; to change a single text, use the setters of the status
    // itself.
    void setAccountStatus(const std::shared_ptr<NRVJSBankAccountStatus>& v) {
        setValue("accountStatus", optionalRecord(v));
    }
    // An optional, so a count that was not given stays distinct from a count of 0.
    std::optional<long long> numVerificationAttempts() const {
        return integerValue("numVerificationAttempts");
    }
    void setNumVerificationAttempts(const std::optional<long long>& v) {
        setValue("numVerificationAttempts", optionalValue(v));
    }
    std::optional<std::string> accountName() const { return stringValue("accountName"); }
    void setAccountName(const std::optional<std::string>& v) {
        setValue("accountName", optionalValue(v));
    }
    std::optional<std::string> nationalSortCode() const { return stringValue("nationalSortCode"); }
    void setNationalSortCode(const std::optional<std::string>& v) {
        setValue("nationalSortCode", optionalValue(v));
    }
    std::optional<std::string> nationalBankName() const { return stringValue("nationalBankName"); }
    void setNationalBankName(const std::optional<std::string>& v) {
        setValue("nationalBankName", optionalValue(v));
    }

    // Every field copied; the account status is a copy of its own, not shared.
    std::shared_ptr<NRVJSBankDetails> copy() const;
};

} // namespace payment
