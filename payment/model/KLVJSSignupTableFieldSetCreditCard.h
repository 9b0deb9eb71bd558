#pragma once

#include "payment/model/KLVJSSignupTableFieldSet.h"
#include "payment/model/KLVJSSignupTableFieldSetCreditCardMembers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// The card-data entries of a form ("credit_card"): name, number, security code and expiry.
class KLVJSSignupTableFieldSetCreditCard
    : public JSONRecord<KLVJSSignupTableFieldSetCreditCard, KLVJSSignupTableFieldSet> {
public:
    static constexpr const char* kClassName = "KLVJSSignupTableFieldSetCreditCard";

    const TablePtr& jsonDescriptors() const override;

    std::shared_ptr<KLVJSSignupTableFieldSetCreditCardMembers> fields() const {
        return recordValue<KLVJSSignupTableFieldSetCreditCardMembers>("fields");
    }
    void setFields(std::shared_ptr<KLVJSSignupTableFieldSetCreditCardMembers> v) {
        setValue("fields", optionalRecord(v));
    }

    // The member named "name", "number", "cvv", "expiration", "expiration_year" or
    // "expiration_month"; none for any other name or an unset member.
    std::shared_ptr<KLVJSSignupTableSectionGenericField>
    fieldForKey(const std::optional<std::string>& key) const;
    // The members `display` names, in its order, leaving out names without a member.
    std::vector<std::shared_ptr<KLVJSSignupTableSectionGenericField>> displayedFields() const;
};

} // namespace payment
