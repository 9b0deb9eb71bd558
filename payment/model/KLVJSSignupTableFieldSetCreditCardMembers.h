#pragma once

#include "payment/model/KLVJSSignupTableSectionGenericField.h"

#include <array>
#include <memory>
#include <string_view>

namespace payment {

// The entries of a card-data field set, each under its own name.
class KLVJSSignupTableFieldSetCreditCardMembers
    : public JSONRecord<KLVJSSignupTableFieldSetCreditCardMembers> {
public:
    static constexpr const char* kClassName = "KLVJSSignupTableFieldSetCreditCardMembers";

    // The member names, which are also their JSON keys, in the order of the form.
    static constexpr std::array<std::string_view, 6> kMemberNames{
        "name", "number", "cvv", "expiration", "expiration_year", "expiration_month"};

    const TablePtr& jsonDescriptors() const override;

    using Field = std::shared_ptr<KLVJSSignupTableSectionGenericField>;
    Field name() const { return member("name"); }
    Field number() const { return member("number"); }
    Field cvv() const { return member("cvv"); }
    Field expiration() const { return member("expiration"); }
    Field expiration_year() const { return member("expiration_year"); }
    Field expiration_month() const { return member("expiration_month"); }
    void setMember(std::string_view memberName, Field field);

    // The member under one of the six names; none for another name or an unset member.
    Field member(std::string_view memberName) const;
};

} // namespace payment
