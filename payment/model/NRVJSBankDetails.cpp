/*
 * Maps the payout account's properties to their JSON keys and makes copies that do not share the
 * nested account status. Several keys differ from the property names, so the table is the place to
 * look when a field does not come through.
 */
#include "payment/model/NRVJSBankDetails.h"

#include "payment/model/RecordCopy.h"

namespace payment {

const TablePtr& NRVJSBankDetails::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Built once and shared by all instances. For example, accountNumberString travels as
    // "national_account_number" and swiftCode as "swift". The account status is itself a record,
    // so its row names the record type to build from the nested JSON.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"accountName", D::descriptorForStringWithJsonKey("account_name", true)},
        {"swiftCode", D::descriptorForStringWithJsonKey("swift", true)},
        {"ibanCode", D::descriptorForStringWithJsonKey("iban", true)},
        {"maskedAccountNumber", D::descriptorForStringWithJsonKey("masked_account_number", true)},
        {"accountStatus",
         D::descriptorWithJsonKey("account_status", ValueType::record<NRVJSBankAccountStatus>(),
                                  Value(), true)},
        {"numVerificationAttempts",
         D::descriptorForNumberWithJsonKey("num_verification_attempts", true)},
        {"nationalSortCode", D::descriptorForStringWithJsonKey("national_sort_code", true)},
        {"nationalBankName", D::descriptorForStringWithJsonKey("national_bank_name", true)},
        {"accountNumberString", D::descriptorForStringWithJsonKey("national_account_number", true)},
    });
    return table;
}

std::shared_ptr<NRVJSBankDetails> NRVJSBankDetails::copy() const {
    std::shared_ptr<NRVJSBankDetails> details = copyOfRecord(*this);
    // The status is a record behind a shared pointer. Giving the copy its own one keeps a later
    // setter call on either status from showing up in the other bank details. Without a status
    // there is nothing to replace.
    if (const std::shared_ptr<NRVJSBankAccountStatus> status = accountStatus()) {
        details->setAccountStatus(status->copy());
    }
    return details;
}

} // namespace payment
