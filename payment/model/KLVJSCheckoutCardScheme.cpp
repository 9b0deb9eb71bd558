/*
 * Interprets one card scheme: it compiles the card number expression on demand and maps the
 * signature and API texts to enums. The compiled expression is cached in regex_ and dropped by
 * propertyDidChange when its text changes. The other answers are worked out from the stored
 * properties on each call.
 */
#include "payment/model/KLVJSCheckoutCardScheme.h"

#include "payment/model/JSONObjectDescriptor.h"

namespace payment {

const TablePtr& KLVJSCheckoutCardScheme::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"regexString", D::descriptorForStringWithDefaultWithJsonKey("regex", true)},
        {"signatureScreenTypeString",
         D::descriptorForStringWithDefaultWithJsonKey("signature_screen_type", true)},
        {"blockedBooleanNumber", D::descriptorForNumberWithDefaultWithJsonKey("blocked", true)},
        {"notification",
         D::descriptorWithJsonKey("notification", ValueType::record<KLVJSSignupNotification>(),
                                  Value(), true)},
        {"disclaimerIconImageResource",
         D::descriptorWithJsonKey("disclaimer_icon", ValueType::record<KLVJSImageResource>(),
                                  Value(), true)},
        {"apiString", D::descriptorForStringWithDefaultWithJsonKey("api", true)},
    });
    return table;
}

std::shared_ptr<const ServerPattern> KLVJSCheckoutCardScheme::regex() const {
    // An empty regex_ means not tried yet; a regex_ holding null means tried without a result.
    // Thus an absent or unusable expression is not compiled again on each call.
    if (!regex_) {
        const std::optional<std::string> text = regexString();
        regex_ = text && !text->empty() ? ServerPattern::compile(*text) : nullptr;
    }
    return *regex_;
}

// A new expression must not be matched with the one compiled from the old text.
void KLVJSCheckoutCardScheme::propertyDidChange(const std::string& name) {
    // Changes to other properties leave the compiled expression in place.
    if (name == "regexString") {
        regex_.reset();
    }
}

bool KLVJSCheckoutCardScheme::isBlocked() const {
    return boolValue("blockedBooleanNumber").value_or(false);
}

// Compares whole texts, so "signature_elv_long" is not taken for "signature_elv". An absent, empty
// or unknown text gives Standard.
KLVSignatureScreenType
KLVJSCheckoutCardScheme::signatureScreenTypeFromString(const std::optional<std::string>& text) {
    if (text == "signature_elv") {
        return KLVSignatureScreenTypeElv;
    }
    if (text == "signature_elv_long") {
        return KLVSignatureScreenTypeElvLong;
    }
    return KLVSignatureScreenTypeStandard;
}

KLVCheckoutApiType KLVJSCheckoutCardScheme::apiType() const {
    const std::optional<std::string> api = apiString();
    if (api == kKLVApiTypeTriangle) {
        return KLVCheckoutApiTypeTriangle;
    }
    // None leaves the choice to the reader entry: KLVJSCheckoutReader::apiTypeForCard then uses
    // the reader's own API type.
    return api == kKLVApiTypeTxGwEcom ? KLVCheckoutApiTypeTxGwEcom : KLVCheckoutApiTypeNone;
}

std::optional<std::string> KLVJSCheckoutCardScheme::disclaimerIconURLString() const {
    const std::shared_ptr<KLVJSImageResource> icon = disclaimerIconImageResource();
    return icon ? icon->urlString() : std::nullopt;
}

} // namespace payment
