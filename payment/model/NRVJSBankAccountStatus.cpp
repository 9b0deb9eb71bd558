/*
 * Maps the account status to its JSON keys and turns the status text into an enum value. The
 * record stores the text alone; status() works the enum out at each call, so the two cannot drift
 * apart.
 */
#include "payment/model/NRVJSBankAccountStatus.h"

#include "payment/model/RecordCopy.h"

#include <utility>

namespace payment {

const TablePtr& NRVJSBankAccountStatus::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Built once, on the first call, and shared by all instances. The left-hand names must match
    // those the accessors pass to stringValue and setValue.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"statusString", D::descriptorForStringWithJsonKey("status", true)},
        {"descriptionString", D::descriptorForStringWithJsonKey("description", true)},
    });
    return table;
}

NRVJSBankAccountVerificationStatus NRVJSBankAccountStatus::status() const {
    static const std::pair<const char*, NRVJSBankAccountVerificationStatus> kStatuses[] = {
        {"OPEN", NRVJSBankAccountVerificationStatusOpen},
        {"DETAILS_FILLED", NRVJSBankAccountVerificationStatusDetailsFilled},
        {"DEPOSIT_SENT", NRVJSBankAccountVerificationStatusDepositSent},
        {"FULLY_VERIFIED", NRVJSBankAccountVerificationStatusFullyVerified},
        {"BLOCKED_BY_OPS", NRVJSBankAccountVerificationStatusBlockedByOps},
        {"EXCEEDED_ATTEMPTS", NRVJSBankAccountVerificationStatusExceededAttempts},
    };
    const std::optional<std::string> text = statusString();
    // "DEPOSIT_SENT" gives 3. Absent text equals no entry, so it ends as Unknown, just like a text
    // that is not in the list. A new back-end status needs an entry here and an enum value.
    for (const auto& [name, status] : kStatuses) {
        if (text == name) {
            return status;
        }
    }
    return NRVJSBankAccountVerificationStatusUnknown;
}

std::shared_ptr<NRVJSBankAccountStatus> NRVJSBankAccountStatus::copy() const {
    return copyOfRecord(*this);
}

} // namespace payment
