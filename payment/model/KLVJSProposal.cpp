/*
 * Pairs a signup directive with a confirmation, either read from JSON or built in code. Reading
 * ends in a check against the source JSON, which a proposal built by proposalWithDirective does
 * not pass through there.
 */
#include "payment/model/KLVJSProposal.h"

#include "payment/model/ConfirmationGuard.h"

namespace payment {

bool KLVJSProposal::validateAfterReading(const Json* json) {
    // The guard's answer is returned unchanged, so the rule for accepting a confirmation is kept
    // there.
    return confirmationReadAsSent(*this, json);
}

std::shared_ptr<KLVJSProposal>
KLVJSProposal::proposalWithDirective(const std::shared_ptr<KLVJSSignupDirective>& directive,
                                     const std::shared_ptr<KLVJSSignupConfirmation>& confirmation) {
    // A directive is required, and callers must handle the null result; the confirmation is passed
    // on without a test.
    if (!directive) {
        return nullptr;
    }
    auto proposal = std::make_shared<KLVJSProposal>();
    proposal->setDirective(directive);
    proposal->setConfirmation(confirmation);
    return proposal;
}

const TablePtr& KLVJSProposal::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<DescriptorTable>(DescriptorTable{
        {"directive",
         D::descriptorWithJsonKey("directive", ValueType::record<KLVJSSignupDirective>(), Value())},
        {"confirmation",
         D::descriptorWithJsonKey("confirmation", ValueType::record<KLVJSSignupConfirmation>(),
                                  Value(), true)},
    });
    return table;
}

} // namespace payment
