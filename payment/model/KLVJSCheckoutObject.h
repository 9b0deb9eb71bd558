#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSCheckoutReader.h"
#include "payment/model/KLVJSSignupNotification.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/KLVJSTransactionSummary.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// The checkout flow the back end describes before the first screen: its screens, the readers
// allowed and the merchant's last transaction.
class KLVJSCheckoutObject : public JSONRecord<KLVJSCheckoutObject> {
public:
    static constexpr const char* kClassName = "KLVJSCheckoutObject";

    const TablePtr& jsonDescriptors() const override;

    std::vector<std::shared_ptr<KLVJSSignupScreen>> screens() const {
        return recordArray<KLVJSSignupScreen>("screens");
    }
    void setScreens(const std::vector<std::shared_ptr<KLVJSSignupScreen>>& v) {
        setRecordArray("screens", v);
    }
    std::optional<std::string> firstScreenRef() const { return stringValue("firstScreenRef"); }
    void setFirstScreenRef(const std::optional<std::string>& v) {
        setValue("firstScreenRef", optionalValue(v));
    }
    // An empty or absent list restricts no reader.
    std::vector<std::shared_ptr<KLVJSCheckoutReader>> readers() const {
        return recordArray<KLVJSCheckoutReader>("readers");
    }
    void setReaders(const std::vector<std::shared_ptr<KLVJSCheckoutReader>>& v) {
        setRecordArray("readers", v);
    }
    std::shared_ptr<KLVJSSignupNotification> unmatchedReaderNotification() const {
        return recordValue<KLVJSSignupNotification>("unmatchedReaderNotification");
    }
    void setUnmatchedReaderNotification(const std::shared_ptr<KLVJSSignupNotification>& v) {
        setValue("unmatchedReaderNotification", optionalRecord(v));
    }
    std::shared_ptr<KLVJSTransactionSummary> lastTransactionSummary() const {
        return recordValue<KLVJSTransactionSummary>("lastTransactionSummary");
    }
    void setLastTransactionSummary(const std::shared_ptr<KLVJSTransactionSummary>& v) {
        setValue("lastTransactionSummary", optionalRecord(v));
    }

    // The last screen whose reference is firstScreenRef.
    std::shared_ptr<KLVJSSignupScreen> firstScreen() const;

protected:
    // A reader list that came but could not be read refuses the flow: left unset it would
    // restrict no reader at all.
    bool validateAfterReading(const Json* json) override;
};

} // namespace payment
