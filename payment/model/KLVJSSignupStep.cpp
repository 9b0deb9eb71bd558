/*
 * Describes the JSON of a signup step, from its session values to its buttons and screens. The
 * screens entry names the base screen class, whose readJson then picks the concrete class for each
 * member.
 */
#include "payment/model/KLVJSSignupStep.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/SignupKeys.h"

namespace payment {

const TablePtr& KLVJSSignupStep::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Skip and cancel differ only in their JSON key, so one helper keeps their descriptors alike.
    auto button = [](const char* key) {
        return D::descriptorWithJsonKey(key, ValueType::record<KLVJSSignupButton>(), Value(), true);
    };
    // The keys for language and session come from SignupKeys.h, so a change to those constants
    // also changes what is read here.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"version", D::descriptorForStringWithJsonKey("version")},
        {"language", D::descriptorForStringWithJsonKey(kKeyLanguage)},
        {"sessionId", D::descriptorForStringWithJsonKey(kKeyGetNextStepSessionID, true)},
        {"keepHistoryInternalNumber", D::descriptorForNumberWithJsonKey("keep_history")},
        {"error",
         D::descriptorWithJsonKey("error", ValueType::record<KLVJSSignupError>(), Value(), true)},
        {"skipButton", button("skip")},
        {"cancelButton", button("cancel")},
        {"screens", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                        "screens", ValueType::record<KLVJSSignupScreen>(), Value())},
    });
    return table;
}

} // namespace payment
