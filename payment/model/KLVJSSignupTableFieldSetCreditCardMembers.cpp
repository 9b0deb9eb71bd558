/*
 * Reads and stores the card entries by name, with kMemberNames as the single list behind the
 * descriptor table and the name checks. A name added there is both read from JSON and accepted by
 * member and setMember.
 */
#include "payment/model/KLVJSSignupTableFieldSetCreditCardMembers.h"

#include <algorithm>

namespace payment {

namespace {

// Compares exactly, so "cvv" matches but "CVV" does not.
bool isMemberName(std::string_view name) {
    const auto& names = KLVJSSignupTableFieldSetCreditCardMembers::kMemberNames;
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

const TablePtr& KLVJSSignupTableFieldSetCreditCardMembers::jsonDescriptors() const {
    // The lambda runs once, when the static is initialised, which lets a loop fill a table that is
    // const afterwards.
    static const TablePtr table = [] {
        DescriptorTable members;
        for (std::string_view name : kMemberNames) {
            members.emplace(std::string(name),
                            JSONObjectDescriptor::descriptorWithJsonKey(
                                std::string(name),
                                ValueType::record<KLVJSSignupTableSectionGenericField>(), Value(),
                                true));
        }
        return std::make_shared<const DescriptorTable>(std::move(members));
    }();
    return table;
}

KLVJSSignupTableFieldSetCreditCardMembers::Field
KLVJSSignupTableFieldSetCreditCardMembers::member(std::string_view memberName) const {
    return isMemberName(memberName) ? recordValue<KLVJSSignupTableSectionGenericField>(memberName)
                                    : nullptr;
}

void KLVJSSignupTableFieldSetCreditCardMembers::setMember(std::string_view memberName,
                                                          Field field) {
    // Any other name is ignored without a sign to the caller.
    if (isMemberName(memberName)) {
        setValue(std::string(memberName), optionalRecord(field));
    }
}

} // namespace payment
