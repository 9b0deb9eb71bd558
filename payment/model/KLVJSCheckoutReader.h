#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVCheckoutApiType.h"
#include "payment/model/KLVJSCheckoutCardScheme.h"
#include "payment/model/KLVJSSignupNotification.h"
#include "payment/model/NRVJSCard.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

using KLVJSSignupNotificationPtr = std::shared_ptr<KLVJSSignupNotification>;

// One reader a checkout flow allows: the firmware and versions it applies to, the API its cards
// are charged through, and the card schemes it accepts.
class KLVJSCheckoutReader : public JSONRecord<KLVJSCheckoutReader> {
public:
    static constexpr const char* kClassName = "KLVJSCheckoutReader";
    // The one firmware whose entry needs no API.
    static constexpr const char* kFirmwareWithoutApi = "miura_adyen";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> firmwareDescription() const {
        return stringValue("firmwareDescription");
    }
    void setFirmwareDescription(const std::optional<std::string>& v) {
        setValue("firmwareDescription", optionalValue(v));
    }
    std::optional<std::string> checkoutURLString() const {
        return stringValue("checkoutURLString");
    }
    void setCheckoutURLString(const std::optional<std::string>& v) {
        setValue("checkoutURLString", optionalValue(v));
    }
    std::optional<std::string> buttonText() const { return stringValue("buttonText"); }
    void setButtonText(const std::optional<std::string>& v) {
        setValue("buttonText", optionalValue(v));
    }
    // The version numbers as the back end wrote them.
    std::vector<Json> firmwareVersions() const;
    std::vector<std::shared_ptr<KLVJSCheckoutCardScheme>> cardSchemes() const {
        return recordArray<KLVJSCheckoutCardScheme>("cardSchemes");
    }
    void setCardSchemes(const std::vector<std::shared_ptr<KLVJSCheckoutCardScheme>>& v) {
        setRecordArray("cardSchemes", v);
    }
    KLVJSSignupNotificationPtr unmatchedNotifcation() const {
        return recordValue<KLVJSSignupNotification>("unmatchedNotifcation");
    }
    void setUnmatchedNotifcation(const KLVJSSignupNotificationPtr& v) {
        setValue("unmatchedNotifcation", optionalRecord(v));
    }

    KLVCheckoutApiType apiType() const;
    // The scheme whose expression matches the number exactly once; `notification`, when given,
    // receives the matched scheme's notification (if it has one) or, without a match, the
    // entry's notification for unmatched cards.
    std::shared_ptr<KLVJSCheckoutCardScheme>
    schemeForCardNumber(const std::optional<std::string>& cardNumber,
                        KLVJSSignupNotificationPtr* notification = nullptr) const;
    std::shared_ptr<KLVJSCheckoutCardScheme>
    schemeForCard(const NRVJSCard* card, KLVJSSignupNotificationPtr* notification = nullptr) const;
    KLVCheckoutApiType apiTypeForCard(const NRVJSCard* card) const;

protected:
    bool validateAfterReading(const Json* json) override;
};

} // namespace payment
