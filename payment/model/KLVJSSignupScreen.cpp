/*
 * Turns a screen's JSON into an object of the class that fits its type, and answers questions
 * about the screen once it is read. readJson looks only at the type and then hands the whole JSON
 * to one concrete reader, which works from the descriptor tables. Most lookups below start from
 * the supplementary dictionary and give none as soon as a step on the way is missing.
 */
#include "payment/model/KLVJSSignupScreen.h"

#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/JsonAccess.h"
#include "payment/model/KLVJSCheckoutCardScheme.h"
#include "payment/model/KLVJSSignupGenericTableScreen.h"
#include "payment/model/KLVJSSignupInformationScreen.h"
#include "payment/model/KLVJSSignupOwnerScreen.h"
#include "payment/model/KLVJSSignupPollScreen.h"
#include "payment/model/KLVJSSignupUploadImageScreen.h"
#include "payment/model/KLVJSTransactionProgressScreen.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

namespace payment {

namespace {

// An app selection may come without sections; it then has none rather than being refused.
RecordPtr readAppSelectScreen(const Json& json) {
    // Only an absent key is filled in; a sections value of the wrong kind is passed on as it is.
    if (json.contains("sections")) {
        return KLVJSSignupGenericTableScreen::readJson(&json);
    }
    // The caller's JSON is const, so the empty list goes into a copy. Adding a key this way needs
    // a JSON object, which readJson has checked before calling.
    Json amended = json;
    amended["sections"] = Json::array();
    return KLVJSSignupGenericTableScreen::readJson(&amended);
}

} // namespace

// The class is chosen by the type the screen names before anything is read, so that the screen
// and its buttons are read once. "type" is required: without a text there, no screen.
RecordPtr KLVJSSignupScreen::readJson(const Json* json) {
    // A null pointer or a JSON value that is not an object ends up as a missing type, so both are
    // refused by the same test.
    std::optional<std::string> typeText =
        json && json->is_object() ? stringForKey(*json, "type") : std::nullopt;
    if (!typeText) {
        return nullptr;
    }
    using T = KLVSignupScreenType;
    switch (signupScreenTypeFromString(*typeText)) {
    case T::Unknown:
        // The type text comes from the received JSON, so it is escaped before it reaches the log.
        platform::log("invalid screen type " + platform::escapedForConsole(*typeText));
        return nullptr;
    case T::PaymentOptions:
    case T::TxFailed:
    case T::Signature:
    case T::Installments:
        // These types have no class of their own. The qualified name selects the generic reader; a
        // plain readJson here would call this function again without end.
        return JSONRecord<KLVJSSignupScreen>::readJson(json);
    case T::GenericTable:
    case T::ReaderDetails:
    case T::ReaderPayment:
    case T::ReadCard:
    case T::SmsEntry:
    case T::ManualPayment:
    case T::Receipt:
    case T::Tipping:
    case T::AdyenPayment:
        return KLVJSSignupGenericTableScreen::readJson(json);
    case T::AppSelect:
        // Dereferencing is valid here because a type text can only have been found through a
        // non-null pointer.
        return readAppSelectScreen(*json);
    case T::UploadImage:
        return KLVJSSignupUploadImageScreen::readJson(json);
    case T::Information:
        return KLVJSSignupInformationScreen::readJson(json);
    case T::Poll:
        return KLVJSSignupPollScreen::readJson(json);
    case T::Owner:
        return KLVJSSignupOwnerScreen::readJson(json);
    case T::TransactionProgress:
        return KLVJSTransactionProgressScreen::readJson(json);
    }
    // Reached only by an enum value without a case above. With no default label, a compiler that
    // checks enum switches can point out a newly added type.
    return nullptr;
}

const TablePtr& KLVJSSignupScreen::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    // Three properties are stored under names other than their JSON keys: typeInternalString for
    // type, suppInfoDict for supp_info and skippableInternalNumber for skippable. Accessors must
    // use the property names.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"title", D::descriptorForStringWithJsonKey("title", true)},
        {"ref", D::descriptorForStringWithJsonKey("ref", true)},
        {"subtitle", D::descriptorForStringWithJsonKey("subtitle", true)},
        {"typeInternalString", D::descriptorForStringWithDefaultWithJsonKey("type")},
        {"buttons", JSONObjectArrayDescriptor::descriptorSkippingMalformedMembersWithJsonKey(
                        "buttons", ValueType::record<KLVJSSignupButton>(), true)},
        {"progress", D::descriptorForNumberWithDefaultWithJsonKey("progress", true)},
        {"suppInfoDict",
         D::descriptorWithJsonKey("supp_info", ValueType::dictionary(), Value(), true)},
        {"skippableInternalNumber", D::descriptorForNumberWithJsonKey("skippable", true)},
    });
    return table;
}

// Worked out from the stored text on each call, so it follows setTypeInternalString. The object's
// class does not change with it.
KLVSignupScreenType KLVJSSignupScreen::type() const {
    return signupScreenTypeFromString(typeInternalString().value_or(""));
}

// Missing texts print as empty. The type appears as text and enum number with a slash between,
// which shows how an unfamiliar text was mapped.
std::string KLVJSSignupScreen::description() const {
    std::string text = std::string("<") + className() + ">\r title: " + title().value_or("") +
                       "\r subtitle: " + subtitle().value_or("") +
                       "\r type: " + typeInternalString().value_or("") + "/" +
                       std::to_string(static_cast<int32_t>(type())) + "\r buttons:";
    for (const auto& button : buttons()) {
        text.append("\r").append(button->description());
    }
    return text;
}

std::shared_ptr<KLVJSSignupButton>
KLVJSSignupScreen::buttonForRef(const std::optional<std::string>& ref) const {
    if (!ref) {
        return nullptr;
    }
    // Buttons are tried in list order, so with duplicate refs the earliest wins.
    for (auto& button : buttons()) {
        if (button->ref() == *ref) {
            return button;
        }
    }
    return nullptr;
}

std::shared_ptr<KLVJSImageResource>
KLVJSSignupScreen::imageResourceForRef(const std::optional<std::string>& ref) const {
    // Each step depends on the one before: supp_info, then images, then the entry for ref. Without
    // a ref the images are not searched.
    const Json* supp = suppInfoDict();
    const Json* images = supp ? dictionaryForKey(*supp, "images") : nullptr;
    const Json* entry = images && ref ? dictionaryForKey(*images, *ref) : nullptr;
    return entry ? KLVJSImageResource::initWithJson(entry) : nullptr;
}

std::optional<std::string>
KLVJSSignupScreen::imageResourceURLStringForRef(const std::optional<std::string>& ref) const {
    auto image = imageResourceForRef(ref);
    // None can mean that there is no image or that the image has no URL; callers cannot tell the
    // two apart.
    return image ? image->urlString() : std::nullopt;
}

const Json* KLVJSSignupScreen::transactionMessages() const {
    const Json* supp = suppInfoDict();
    return supp ? dictionaryForKey(*supp, "transaction_messages") : nullptr;
}

KLVSignatureScreenType KLVJSSignupScreen::signatureScreenType() const {
    // A missing text is passed on too, so the card scheme class decides the result for that case.
    return KLVJSCheckoutCardScheme::signatureScreenTypeFromString(
        suppString("signature_screen_type"));
}

std::optional<std::string> KLVJSSignupScreen::suppString(const char* key) const {
    const Json* supp = suppInfoDict();
    return supp ? stringForKey(*supp, key) : std::nullopt;
}

std::optional<std::string> KLVJSSignupScreen::concatenatedMessages() const {
    std::string joined;
    for (const auto& part : {messageUpper(), messageLower()}) {
        if (part && !part->empty()) {
            // The newline goes in only when something is already there: "Declined" and "Try again"
            // give two lines, while an empty upper message gives just "Try again" with no leading
            // newline.
            joined += (joined.empty() ? "" : "\n") + *part;
        }
    }
    return joined.empty() ? std::nullopt : std::optional<std::string>(joined);
}

} // namespace payment
