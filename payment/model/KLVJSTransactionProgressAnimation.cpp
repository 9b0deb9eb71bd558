/*
 * Reads the type and gesture list of a reader animation and compares two animations. An unset list
 * and an empty one are kept apart: the getter, the setter and the comparison each handle unset as
 * a case of its own.
 */
#include "payment/model/KLVJSTransactionProgressAnimation.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVJSTransactionProgressAnimation::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"type", JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey("type")},
        {"optionsArray", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                             "options", ValueType::string(), Value(""), true)},
    });
    return table;
}

std::optional<std::vector<std::string>> KLVJSTransactionProgressAnimation::optionsArray() const {
    // stringArray returns a plain vector, which cannot say that the list is unset, so that is
    // tested first.
    if (!arrayValue("optionsArray")) {
        return std::nullopt;
    }
    return stringArray("optionsArray");
}

void KLVJSTransactionProgressAnimation::setOptionsArray(
    const std::optional<std::vector<std::string>>& v) {
    if (!v) {
        // An empty Value unsets the property, whereas an empty vector is stored as a list without
        // members.
        setValue("optionsArray", Value());
        return;
    }
    ValueArray members(v->begin(), v->end());
    setValue("optionsArray", Value(std::move(members)));
}

bool KLVJSTransactionProgressAnimation::isEqualToAnimation(
    const KLVJSTransactionProgressAnimation* other) const {
    if (!other) {
        return false;
    }
    const auto ownType = type();
    const auto ownOptions = optionsArray();
    // Two unset optionals would compare equal, hence the first two tests: an animation lacking its
    // type or list does not equal even itself. Lists ["tap", "swipe"] and ["swipe", "tap"] differ.
    return ownType && ownOptions && ownType == other->type() && ownOptions == other->optionsArray();
}

} // namespace payment
