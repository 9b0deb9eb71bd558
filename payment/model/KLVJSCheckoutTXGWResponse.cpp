/*
 * Answers questions about one gateway reply by looking keys up in the stored JSON at the time of
 * the call, so nothing is parsed when the response is made. The three private lookups handle the
 * missing dictionary in one place and the public accessors build on them. Values about the card
 * reader take two steps, first the "reader" object and then the key inside it. Progress screens
 * are built anew on each call, while the checkout transaction is built once and kept.
 */
#include "payment/model/KLVJSCheckoutTXGWResponse.h"

#include "payment/model/JsonAccess.h"
#include "payment/model/LeadingInteger.h"

#include "platform/foundation/Base64.h"

namespace payment {

std::shared_ptr<KLVJSCheckoutTXGWResponse>
KLVJSCheckoutTXGWResponse::responseWithDictionary(const std::optional<Json>& dictionary) {
    auto response = std::make_shared<KLVJSCheckoutTXGWResponse>();
    // The response takes its own copy, so later changes to the caller's dictionary do not show
    // here.
    response->internalDict_ = dictionary;
    return response;
}

std::optional<std::string> KLVJSCheckoutTXGWResponse::string(std::string_view key) const {
    return internalDict_ ? stringForKey(*internalDict_, key) : std::nullopt;
}

const Json* KLVJSCheckoutTXGWResponse::dictionary(std::string_view key) const {
    return internalDict_ ? dictionaryForKey(*internalDict_, key) : nullptr;
}

const Json* KLVJSCheckoutTXGWResponse::array(std::string_view key) const {
    return internalDict_ ? arrayForKey(*internalDict_, key) : nullptr;
}

std::optional<std::string> KLVJSCheckoutTXGWResponse::txID() const {
    return string(kKeyTxID);
}

const Json* KLVJSCheckoutTXGWResponse::screens() const {
    return array("screens");
}

std::optional<std::string> KLVJSCheckoutTXGWResponse::action() const {
    return string("action");
}

std::optional<std::string> KLVJSCheckoutTXGWResponse::firstScreenName() const {
    return string("show_screen");
}

std::optional<std::string> KLVJSCheckoutTXGWResponse::readerMessage() const {
    return string("transaction_message_key");
}

const Json* KLVJSCheckoutTXGWResponse::readerDictionary() const {
    return dictionary("reader");
}

// Without a "reader" object the nested lookup is skipped, so callers see the same null for a
// missing reader and for missing commands.
const Json* KLVJSCheckoutTXGWResponse::unprotectedCommands() const {
    const Json* reader = readerDictionary();
    return reader ? dictionaryForKey(*reader, "unprotected_cmds") : nullptr;
}

const Json* KLVJSCheckoutTXGWResponse::readerRequests() const {
    const Json* reader = readerDictionary();
    return reader ? arrayForKey(*reader, "requests") : nullptr;
}

std::optional<platform::Bytes> KLVJSCheckoutTXGWResponse::leaveProtectedSessionCommandData() const {
    const Json* reader = readerDictionary();
    const std::optional<std::string> text =
        reader ? stringForKey(*reader, "leave_protected_session") : std::nullopt;
    // Empty text is turned away before decoding, so it gives none and never an empty command.
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return platform::base64Decode(*text);
}

std::optional<std::map<long long, KLVJSCheckoutTXGWResponse::ProgressScreenPtr>>
KLVJSCheckoutTXGWResponse::notificationScreens() const {
    const Json* list = array("notification_screens");
    // An absent and an empty list both give none. A list whose members all fail to read still
    // gives a map, but an empty one.
    if (!list || list->empty()) {
        return std::nullopt;
    }
    std::map<long long, ProgressScreenPtr> screensByRef;
    for (const Json& member : *list) {
        if (ProgressScreenPtr screen = KLVJSTransactionProgressScreen::initWithJson(member)) {
            // A screen without a reference is keyed by whatever number empty text gives. When two
            // references give the same number, the later screen in the list replaces the earlier.
            screensByRef[leadingIntegerValue(screen->ref().value_or(""))] = screen;
        }
    }
    return screensByRef;
}

KLVJSCheckoutTXGWResponse::ProgressScreenPtr KLVJSCheckoutTXGWResponse::progressScreen() const {
    const std::optional<std::string> name = firstScreenName();
    const Json* list = screens();
    if (!name || !list) {
        return nullptr;
    }
    for (const Json& member : *list) {
        ProgressScreenPtr screen = KLVJSTransactionProgressScreen::initWithJson(member);
        // The name is known to be present here, so a screen without a reference cannot match it.
        if (screen && screen->ref() == name) {
            return screen;
        }
    }
    return nullptr;
}

// The cached member is mutable because this const accessor fills it. Callers share one object, so
// a change made through one pointer is seen by the others.
std::shared_ptr<KLVJSCheckoutTransaction> KLVJSCheckoutTXGWResponse::checkoutTransaction() const {
    // Every key of a transaction is optional, so even an absent one reads as a record.
    if (!checkoutTransactionInternal_) {
        checkoutTransactionInternal_ =
            KLVJSCheckoutTransaction::initWithJson(dictionary(kKeyTransaction));
    }
    return checkoutTransactionInternal_;
}

} // namespace payment
