/*
 * Maps the checkout flow to its JSON keys, checks the reader list after reading and finds the
 * screen to show first. validateAfterReading compares what the JSON contained with what was
 * stored, and firstScreen looks up firstScreenRef among the stored screens.
 */
#include "payment/model/KLVJSCheckoutObject.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/JsonSent.h"

#include "platform/foundation/Log.h"

namespace payment {

namespace {

constexpr const char* kReadersKey = "readers";

} // namespace

const TablePtr& KLVJSCheckoutObject::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    using A = JSONObjectArrayDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"screens",
         A::descriptorWithJsonKey("screens", ValueType::record<KLVJSSignupScreen>(), Value())},
        {"firstScreenRef", D::descriptorForStringWithJsonKey("show_screen")},
        {"readers", A::descriptorWithJsonKey(kReadersKey, ValueType::record<KLVJSCheckoutReader>(),
                                             Value(), true)},
        {"unmatchedReaderNotification",
         D::descriptorWithJsonKey("notification_unmatched_reader",
                                  ValueType::record<KLVJSSignupNotification>(), Value(), true)},
        {"lastTransactionSummary",
         D::descriptorWithJsonKey("last_transaction", ValueType::record<KLVJSTransactionSummary>(),
                                  Value(), true)},
    });
    return table;
}

bool KLVJSCheckoutObject::validateAfterReading(const Json* json) {
    // Without a "readers" key the flow passes, and it passes when the key came and the property
    // was set. Only a list that came and left the property unset is refused.
    if (!jsonSent(json, kReadersKey) || !value("readers").isUnset()) {
        return true;
    }
    platform::log("Checkout flow refused: its reader list could not be read");
    return false;
}

std::shared_ptr<KLVJSSignupScreen> KLVJSCheckoutObject::firstScreen() const {
    const std::optional<std::string> ref = firstScreenRef();
    std::shared_ptr<KLVJSSignupScreen> found;
    for (const auto& screen : screens()) {
        // A flow without firstScreenRef has no first screen, even if some screen lacks a reference
        // too. The loop does not stop at a match: with references "a", "b", "a" and "a" wanted,
        // the third screen is returned.
        if (ref && screen->ref() == ref) {
            found = screen;
        }
    }
    return found;
}

} // namespace payment
