/*
 * Decides which card scheme of a reader entry a card falls under and through which API it is
 * charged. schemeForCard takes the number out of the card and hands it to schemeForCardNumber,
 * which tries the schemes in list order. apiTypeForCard builds on that and prefers the scheme's
 * API over the reader's. An entry is accepted after reading only if it names an API or has the one
 * firmware that needs none.
 */
#include "payment/model/KLVJSCheckoutReader.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& KLVJSCheckoutReader::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    using A = JSONObjectArrayDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"firmwareDescription", D::descriptorForStringWithDefaultWithJsonKey("description")},
        {"checkoutURLString", D::descriptorForStringWithDefaultWithJsonKey("api", true)},
        {"buttonText", D::descriptorForStringWithDefaultWithJsonKey("button_text", true)},
        {"firmwareVersions",
         A::descriptorWithJsonKey("version_ios", ValueType::number(), Value(), true)},
        {"cardSchemes",
         A::descriptorWithJsonKey("card_schemes", ValueType::record<KLVJSCheckoutCardScheme>(),
                                  Value(), true)},
        {"unmatchedNotifcation",
         D::descriptorWithJsonKey("notification_unmatched_card",
                                  ValueType::record<KLVJSSignupNotification>(), Value(), true)},
    });
    return table;
}

bool KLVJSCheckoutReader::validateAfterReading(const Json* json) {
    (void)json;
    const std::optional<std::string> api = checkoutURLString();
    // An empty API text counts as missing. The firmware name must equal kFirmwareWithoutApi
    // exactly to do without one.
    return (api && !api->empty()) || firmwareDescription() == kFirmwareWithoutApi;
}

std::vector<Json> KLVJSCheckoutReader::firmwareVersions() const {
    std::vector<Json> versions;
    // Without a stored array the result is an empty list.
    if (const ValueArray* members = arrayValue("firmwareVersions")) {
        for (const Value& member : *members) {
            // Members that are not JSON numbers are left out, so the result can be shorter than
            // the stored array.
            if (const Json* number = member.json(); number && isJsonNumber(*number)) {
                versions.push_back(*number);
            }
        }
    }
    return versions;
}

KLVCheckoutApiType KLVJSCheckoutReader::apiType() const {
    const std::optional<std::string> api = checkoutURLString();
    if (api == kKLVApiTypeTxGw) {
        return KLVCheckoutApiTypeTxGw;
    }
    // Unlike the scheme's apiType(), this never gives None: an absent or unknown text means
    // Triangle.
    return api == kKLVApiTypeTxGwEcom ? KLVCheckoutApiTypeTxGwEcom : KLVCheckoutApiTypeTriangle;
}

std::shared_ptr<KLVJSCheckoutCardScheme>
KLVJSCheckoutReader::schemeForCardNumber(const std::optional<std::string>& cardNumber,
                                         KLVJSSignupNotificationPtr* notification) const {
    const std::vector<std::shared_ptr<KLVJSCheckoutCardScheme>> schemes = cardSchemes();
    // With no number or no schemes nothing is tried, and `notification` keeps whatever the caller
    // had in it.
    if (!cardNumber || cardNumber->empty() || schemes.empty()) {
        return nullptr;
    }
    // List order matters: the first scheme with exactly one match wins, even if a later one would
    // match too. A scheme without a usable expression is passed over.
    for (const auto& scheme : schemes) {
        const std::shared_ptr<const ServerPattern> regex = scheme->regex();
        // A number the expression matches twice is ambiguous, not a match.
        if (regex && regex->numberOfMatches(*cardNumber) == 1) {
            // A matched scheme without a notification leaves the caller's pointer unchanged, so
            // callers should start with a null one.
            if (notification && scheme->notification()) {
                *notification = scheme->notification();
            }
            // isBlocked() is not consulted here; a blocked scheme is returned like any other.
            return scheme;
        }
    }
    // Reached only after all schemes were tried. The pointer becomes null if the entry has no
    // notification for unmatched cards.
    if (notification) {
        *notification = unmatchedNotifcation();
    }
    return nullptr;
}

std::shared_ptr<KLVJSCheckoutCardScheme>
KLVJSCheckoutReader::schemeForCard(const NRVJSCard* card,
                                   KLVJSSignupNotificationPtr* notification) const {
    // Stays absent for a null card or one without components; schemeForCardNumber then returns
    // null and leaves `notification` alone.
    std::optional<std::string> number;
    if (card) {
        if (const std::optional<NRVJSCardComponents> components = card->cardComponents()) {
            number = components->cardnumber;
        }
    }
    return schemeForCardNumber(number, notification);
}

KLVCheckoutApiType KLVJSCheckoutReader::apiTypeForCard(const NRVJSCard* card) const {
    const std::shared_ptr<KLVJSCheckoutCardScheme> scheme = schemeForCard(card);
    const KLVCheckoutApiType schemeType = scheme ? scheme->apiType() : KLVCheckoutApiTypeNone;
    // A matched scheme of type TxGwEcom wins over a reader of type Triangle. No match, or a scheme
    // whose type is None, falls back to the reader's type.
    return schemeType != KLVCheckoutApiTypeNone ? schemeType : apiType();
}

} // namespace payment
