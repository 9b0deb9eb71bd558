/*
 * Holds the activation state of an account as named values and derives the answers that callers
 * act on. Accessors read and write the stored values under fixed property names, and the status,
 * attempt and help methods interpret them. isActivated and isLocked both go through status(), so
 * the mapping from text to enum is kept in one place.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupNotification.h"
#include "payment/model/OptionalValue.h"

#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The numbers are labels, not a scale: CodeLocked is 4 and lies between CodeMissing 3 and
// CodeVerified 5. Test for equality, not with less or greater.
enum KLVAccountActivationStatus : int {
    KLVAccountActivationStatusUnknown = 0,
    KLVAccountActivationStatusCodeGenerated = 1,
    KLVAccountActivationStatusCodeRegenerated = 2,
    KLVAccountActivationStatusCodeMissing = 3,
    KLVAccountActivationStatusCodeLocked = 4,
    KLVAccountActivationStatusCodeVerified = 5,
};

// The activation of the account by a code sent to the merchant.
class KLVJSAccountActivation : public JSONRecord<KLVJSAccountActivation> {
public:
    static constexpr const char* kClassName = "KLVJSAccountActivation";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> helpStringURL() const { return stringValue("helpStringURL"); }
    void setHelpStringURL(const std::optional<std::string>& v) {
        setValue("helpStringURL", optionalValue(v));
    }
    std::optional<std::string> statusString() const { return stringValue("statusString"); }
    void setStatusString(const std::optional<std::string>& v) {
        setValue("statusString", optionalValue(v));
    }
    // Keeps an absent count apart from 0; attemptsLeft() folds the two together.
    std::optional<long long> numberOfAttemptsLeft() const {
        return integerValue("numberOfAttemptsLeft");
    }
    void setNumberOfAttemptsLeft(const std::optional<long long>& v) {
        setValue("numberOfAttemptsLeft", optionalValue(v));
    }
    std::shared_ptr<KLVJSSignupNotification> notification() const {
        return recordValue<KLVJSSignupNotification>("notification");
    }
    void setNotification(const std::shared_ptr<KLVJSSignupNotification>& v) {
        setValue("notification", optionalRecord(v));
    }

    // From the status text in any case.
    KLVAccountActivationStatus status() const;
    // Worked out from the status text on each call. An unknown or absent status is neither
    // activated nor locked.
    bool isActivated() const { return status() == KLVAccountActivationStatusCodeVerified; }
    bool isLocked() const { return status() == KLVAccountActivationStatusCodeLocked; }
    // 0 when absent or negative.
    unsigned long long attemptsLeft() const;
    // Counts a failed attempt locally, never below 0.
    void decreaseNumberOfAttempts();
    // None when the help text is absent or empty.
    std::optional<platform::URL> helpURL() const;
    // Taken from the notification, as message() is; none when there is no notification.
    std::optional<std::string> title() const;
    std::optional<std::string> message() const;
};

} // namespace payment
