#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupConfirmation.h"
#include "payment/model/KLVJSSignupDirective.h"
#include "payment/model/OptionalValue.h"

#include <memory>

namespace payment {

// A directive the back end (or the firmware-update flow) asks the app to carry out, with the
// dialog to show first.
class KLVJSProposal : public JSONRecord<KLVJSProposal> {
public:
    static constexpr const char* kClassName = "KLVJSProposal";

    // None without a directive.
    static std::shared_ptr<KLVJSProposal>
    proposalWithDirective(const std::shared_ptr<KLVJSSignupDirective>& directive,
                          const std::shared_ptr<KLVJSSignupConfirmation>& confirmation);

    const TablePtr& jsonDescriptors() const override;

    std::shared_ptr<KLVJSSignupDirective> directive() const {
        return recordValue<KLVJSSignupDirective>("directive");
    }
    void setDirective(const std::shared_ptr<KLVJSSignupDirective>& v) {
        setValue("directive", optionalRecord(v));
    }
    std::shared_ptr<KLVJSSignupConfirmation> confirmation() const {
        return recordValue<KLVJSSignupConfirmation>("confirmation");
    }
    void setConfirmation(const std::shared_ptr<KLVJSSignupConfirmation>& v) {
        setValue("confirmation", optionalRecord(v));
    }

protected:
    // Refuses the record when the JSON sent a confirmation that did not read.
    bool validateAfterReading(const Json* json) override;
};

} // namespace payment
