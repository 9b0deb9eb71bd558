/*
 * Maps a button's JSON onto named properties through one table, vets the record once it is read,
 * and renders it as text for display. The names on the left of the table are the strings the
 * accessors pass to the record, so both sides must be spelled alike. The directive and the
 * confirmation are nested records that bring tables of their own.
 */
#include "payment/model/KLVJSSignupButton.h"

#include "payment/model/ConfirmationGuard.h"

namespace payment {

namespace {

// Either nested record may be absent from a button, so the pointer is tested before the call.
std::string describedRecord(const RecordPtr& record) {
    return record ? record->description() : "(none)";
}

} // namespace

// A button that lost its confirmation would look just like one sent without any and would act with
// no dialog, hence the check against the raw JSON.
bool KLVJSSignupButton::validateAfterReading(const Json* json) {
    return confirmationReadAsSent(*this, json);
}

const TablePtr& KLVJSSignupButton::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<DescriptorTable>(DescriptorTable{
        {"id", D::descriptorForStringWithJsonKey("ref")},
        {"name", D::descriptorForStringWithJsonKey("name")},
        {"primaryInternalNumber", D::descriptorForNumberWithJsonKey("primary", true)},
        {"action", D::descriptorForStringWithJsonKey("action", true)},
        {"directive", D::descriptorWithJsonKey(
                          "directive", ValueType::record<KLVJSSignupDirective>(), Value(), true)},
        {"confirmation",
         D::descriptorWithJsonKey("confirmation", ValueType::record<KLVJSSignupConfirmation>(),
                                  Value(), true)},
        {"prominentInternalNumber", D::descriptorForNumberWithJsonKey("prominent", true)},
        {"attachedTo", D::descriptorForStringWithJsonKey("attach_to", true)},
        {"disabledInternalNumber", D::descriptorForNumberWithJsonKey("disabled", true)},
        {"applyValidationInternalNumber",
         D::descriptorForNumberWithDefaultWithJsonKey("apply_validation", true)},
    });
    return table;
}

std::string KLVJSSignupButton::description() const {
    return std::string("<") + className() + ">\r id: " + id().value_or("(none)") +
           "\r name: " + name().value_or("(none)") + "\r primary: " + (primary() ? "YES" : "NO") +
           "\r action: " + action().value_or("(none)") +
           "\r confirmation: " + describedRecord(confirmation()) +
           "\r directive: " + describedRecord(directive());
}

} // namespace payment
