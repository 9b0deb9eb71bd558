#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSPhoneValidationRule.h"

#include <memory>
#include <vector>

namespace payment {

// The phone rules of a phone-number field: the user's own country and every country a number
// may belong to.
class KLVJSSignupPhoneSpec : public JSONRecord<KLVJSSignupPhoneSpec> {
public:
    static constexpr const char* kClassName = "KLVJSSignupPhoneSpec";

    const TablePtr& jsonDescriptors() const override;

    std::shared_ptr<KLVJSPhoneValidationRule> localPhoneValidationRule() const {
        return recordValue<KLVJSPhoneValidationRule>("localPhoneValidationRule");
    }
    void setLocalPhoneValidationRule(std::shared_ptr<KLVJSPhoneValidationRule> rule) {
        setValue("localPhoneValidationRule", optionalRecord(rule));
    }
    std::vector<std::shared_ptr<KLVJSPhoneValidationRule>> phoneValidationRules() const {
        return recordArray<KLVJSPhoneValidationRule>("phoneValidationRules");
    }
    void setPhoneValidationRules(const std::vector<std::shared_ptr<KLVJSPhoneValidationRule>>& v) {
        setRecordArray("phoneValidationRules", v);
    }
};

} // namespace payment
