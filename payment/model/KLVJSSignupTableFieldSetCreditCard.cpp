/*
 * Adds the card members to a field set and finds them by name. The display list inherited from the
 * field set then decides which members are shown and in what order.
 */
#include "payment/model/KLVJSSignupTableFieldSetCreditCard.h"

namespace payment {

const TablePtr& KLVJSSignupTableFieldSetCreditCard::jsonDescriptors() const {
    static const TablePtr table = mergedTable(
        KLVJSSignupTableFieldSet::jsonDescriptors(),
        {{"fields",
          JSONObjectDescriptor::descriptorWithJsonKey(
              "fields", ValueType::record<KLVJSSignupTableFieldSetCreditCardMembers>(), Value())}},
        true);
    return table;
}

std::shared_ptr<KLVJSSignupTableSectionGenericField>
KLVJSSignupTableFieldSetCreditCard::fieldForKey(const std::optional<std::string>& key) const {
    auto members = fields();
    // Members are null when the fields record is unset, so both are tested before the lookup.
    return key && members ? members->member(*key) : nullptr;
}

std::vector<std::shared_ptr<KLVJSSignupTableSectionGenericField>>
KLVJSSignupTableFieldSetCreditCard::displayedFields() const {
    std::vector<std::shared_ptr<KLVJSSignupTableSectionGenericField>> out;
    for (const std::string& name : display()) {
        // With display holding number, zip and cvv, zip has no member and is left out, giving
        // number and cvv if both are set. A repeated name gives its field twice.
        if (auto field = fieldForKey(name)) {
            out.push_back(std::move(field));
        }
    }
    return out;
}

} // namespace payment
