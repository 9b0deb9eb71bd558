/*
 * Turns the stored activation values into typed answers: a status, a count of attempts, a help
 * address and the texts of a notification. The table ties property names to JSON keys, and the
 * other methods read through the accessors in the header. Nothing is cached here, so each answer
 * follows the latest setter call. decreaseNumberOfAttempts writes the same property that
 * attemptsLeft reads.
 */
#include "payment/model/KLVJSAccountActivation.h"

#include "payment/model/Keyword.h"

#include <utility>

namespace payment {

const TablePtr& KLVJSAccountActivation::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Built on the first call and shared by all instances. The names on the left must equal the
    // strings the accessors pass: "numberOfAttemptsLeft" is filled from the key "attempts_left".
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"helpStringURL", D::descriptorForStringWithJsonKey("activation_help_url", true)},
        {"statusString", D::descriptorForStringWithJsonKey("status")},
        {"numberOfAttemptsLeft",
         D::descriptorForNumberWithDefaultWithJsonKey("attempts_left", true)},
        {"notification",
         D::descriptorWithJsonKey("notification", ValueType::record<KLVJSSignupNotification>(),
                                  Value(), true)},
    });
    return table;
}

KLVAccountActivationStatus KLVJSAccountActivation::status() const {
    static const std::pair<const char*, KLVAccountActivationStatus> kStatuses[] = {
        {"code_generated", KLVAccountActivationStatusCodeGenerated},
        {"code_regenerated", KLVAccountActivationStatusCodeRegenerated},
        {"code_missing", KLVAccountActivationStatusCodeMissing},
        {"code_locked", KLVAccountActivationStatusCodeLocked},
        {"code_verified", KLVAccountActivationStatusCodeVerified},
    };
    // The names in kStatuses are lower case, so the text is lowered before comparing:
    // "Code_Locked" gives CodeLocked. An absent text becomes empty, equals no name and ends as
    // Unknown.
    const std::string text = asciiLowercased(statusString().value_or(""));
    for (const auto& [name, status] : kStatuses) {
        if (text == name) {
            return status;
        }
    }
    return KLVAccountActivationStatusUnknown;
}

// A negative count from the back end means none left, not some huge number.
unsigned long long KLVJSAccountActivation::attemptsLeft() const {
    const long long left = numberOfAttemptsLeft().value_or(0);
    return left > 0 ? static_cast<unsigned long long>(left) : 0;
}

void KLVJSAccountActivation::decreaseNumberOfAttempts() {
    const unsigned long long left = attemptsLeft();
    // Starts from the clamped count: a stored 3 becomes 2, while 0, -3 and an absent value are all
    // stored as 0.
    setNumberOfAttemptsLeft(left > 0 ? static_cast<long long>(left - 1) : 0);
}

std::optional<platform::URL> KLVJSAccountActivation::helpURL() const {
    const std::optional<std::string> text = helpStringURL();
    return text && !text->empty() ? platform::URL::fromString(*text) : std::nullopt;
}

std::optional<std::string> KLVJSAccountActivation::title() const {
    const std::shared_ptr<KLVJSSignupNotification> shown = notification();
    return shown ? shown->title() : std::nullopt;
}

std::optional<std::string> KLVJSAccountActivation::message() const {
    const std::shared_ptr<KLVJSSignupNotification> shown = notification();
    return shown ? shown->message() : std::nullopt;
}

} // namespace payment
