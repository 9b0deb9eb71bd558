/*
 * Reads a form field in two passes over the same JSON: the first learns the type, the second
 * builds the card-data set or generic field that is returned. The two entries in the table are the
 * common part that the generic field's table extends.
 */
#include "payment/model/KLVJSSignupTableSectionField.h"

#include "payment/model/KLVJSSignupTableFieldSetCreditCard.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"

namespace payment {

const TablePtr& KLVJSSignupTableSectionField::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // The property `id` is filled from the JSON key "ref", which is why ref() returns id().
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"id", D::descriptorForStringWithJsonKey("ref")},
        {"typeInternalString", D::descriptorForStringWithJsonKey("type")},
    });
    return table;
}

RecordPtr KLVJSSignupTableSectionField::readJson(const Json* json) {
    // The plain field only tells the type; the record kept is the concrete class read afresh.
    auto plain = std::make_shared<KLVJSSignupTableSectionField>();
    // A failure here ends the read before a class is chosen, so neither concrete reader runs.
    if (!readInto(*plain, json)) {
        return nullptr;
    }
    if (plain->type() == KLVSignupFieldTypeCreditCard) {
        return KLVJSSignupTableFieldSetCreditCard::readJson(json);
    }
    return KLVJSSignupTableSectionGenericField::readJson(json);
}

} // namespace payment
