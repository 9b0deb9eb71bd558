/*
 * Keeps matchingReader_, the checkout entry that fits the attached card reader, up to date: it is
 * worked out again when the reader list is replaced and when the reader manager reports a plug-in
 * or an unplug. schemeForCard answers from that stored match and does no matching itself. A second
 * path turns the card data of a card-read event into an NRVJSCard for the delegate. A new,
 * non-empty list also starts a background prefetch of the disclaimer icons its card schemes name.
 */
#include "payment/checkout/ZUDPaymentManager.h"

#include "payment/checkout/ZUDReaderManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/model/SignupNotificationAlert.h"
#include "platform/dispatch/GlobalQueue.h"

#include <set>

namespace payment {

namespace {

// Compares by value across the JSON number kinds, so a listed 3.0 equals version 3 while 3.5 does
// not. An entry that is not a number, such as the string "3", equals nothing.
bool versionEquals(const Json& number, int64_t version) {
    if (number.is_number_integer()) {
        return number.get<int64_t>() == version;
    }
    if (number.is_number_unsigned()) {
        return version >= 0 && number.get<uint64_t>() == static_cast<uint64_t>(version);
    }
    return number.is_number_float() && number.get<double>() == static_cast<double>(version);
}

bool listsVersion(const KLVJSCheckoutReader& entry, int64_t version) {
    for (const Json& number : entry.firmwareVersions()) {
        if (versionEquals(number, version)) {
            return true;
        }
    }
    return false;
}

} // namespace

void ZUDPaymentManager::setCheckoutReaders(
    Readers readers, std::shared_ptr<KLVJSSignupNotification> unmatchedNotification) {
    // Stored before the list, because setting the list matches at once and may already show the
    // alert made from this notification.
    unmatchedReaderNotification_ = std::move(unmatchedNotification);
    setCheckoutReaders(std::move(readers));
}

void ZUDPaymentManager::setCheckoutReaders(Readers readers) {
    checkoutReaders_ = std::move(readers);
    // The old match belongs to the list just replaced, so the reader attached now is matched
    // again. Without a reader manager the reader is null and the match becomes none.
    updateCurrentCheckoutReaderForCardReader(
        environment_.readerManager ? environment_.readerManager->currentReader() : nullptr);
    if (!checkoutReaders_.empty()) {
        downloadDisclaimerIcons();
    }
}

// The set drops duplicates, so an icon shared by several schemes is fetched once. Null entries,
// null schemes and missing or empty URLs are skipped.
std::set<std::string> ZUDPaymentManager::disclaimerIconURLStrings() const {
    std::set<std::string> urls;
    for (const auto& entry : checkoutReaders_) {
        if (!entry) {
            continue;
        }
        for (const auto& scheme : entry->cardSchemes()) {
            auto url = scheme ? scheme->disclaimerIconURLString() : std::nullopt;
            if (url && !url->empty()) {
                urls.insert(*url);
            }
        }
    }
    return urls;
}

void ZUDPaymentManager::downloadDisclaimerIcons() {
    if (!environment_.imageCache) {
        return;
    }
    // The URLs are taken here, on the main queue: the reader list may change while the
    // prefetch runs.
    std::weak_ptr<ZUDPaymentManager> weakSelf = weak_from_this();
    // The weak pointer lets the manager go away while the job waits in the queue; once locked, it
    // stays alive until the loop ends.
    platform::globalQueue().async([weakSelf, urls = disclaimerIconURLStrings()] {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        for (const auto& url : urls) {
            if (!self->environment_.imageCache->cachedImageExistsForURLString(url)) {
                self->environment_.imageCache->loadImageForURLString(url, true, nullptr);
            }
        }
    });
}

// The order of the checks decides the result: a PIN-device mask rules out any match, the next mode
// picks by description alone, and only then does the attached reader's firmware count.
std::shared_ptr<KLVJSCheckoutReader> ZUDPaymentManager::checkoutReaderMatchingCardReader(
    const std::shared_ptr<ZUDCardReader>& reader) const {
    const ZUDReaderManager* readers = environment_.readerManager;
    if (readers && readers->isPinDeviceMaskSupported()) {
        return nullptr;
    }
    // `reader` is not consulted here, so in this mode an entry can be matched with nothing
    // attached, and an unplug does not clear it.
    if (readers && readers->isAdyenOnly()) {
        for (const auto& entry : checkoutReaders_) {
            if (entry && entry->firmwareDescription() == KLVJSCheckoutReader::kFirmwareWithoutApi) {
                return entry;
            }
        }
        return nullptr;
    }
    // These cases return without the alert, which is kept for an attached reader that a non-empty
    // list does not cover.
    if (!reader || checkoutReaders_.empty() ||
        reader->type() == ZUDReaderManagerReaderTypePinPlus) {
        return nullptr;
    }
    if (auto entry = firstReaderMatching(*reader)) {
        return entry;
    }
    showUnmatchedReaderAlert();
    return nullptr;
}

// Both the description and the version must fit: an entry listing versions 3 and 4 matches a
// reader with the same identifier at version 4, but not at 5. The first fitting entry wins.
std::shared_ptr<KLVJSCheckoutReader>
ZUDPaymentManager::firstReaderMatching(const ZUDCardReader& reader) const {
    if (!reader.firmwareIdentifier()) {
        return nullptr;
    }
    for (const auto& entry : checkoutReaders_) {
        if (entry && entry->firmwareDescription() == reader.firmwareIdentifier() &&
            listsVersion(*entry, reader.firmwareVersion())) {
            return entry;
        }
    }
    return nullptr;
}

void ZUDPaymentManager::showUnmatchedReaderAlert() const {
    if (auto alert = alertViewWithSignupNotification(unmatchedReaderNotification_)) {
        alert->show();
    }
}

void ZUDPaymentManager::updateCurrentCheckoutReaderForCardReader(
    const std::shared_ptr<ZUDCardReader>& reader) {
    matchingReader_ = checkoutReaderMatchingCardReader(reader);
}

// Without a matched reader the result is null and `notification` is left untouched.
std::shared_ptr<KLVJSCheckoutCardScheme>
ZUDPaymentManager::schemeForCard(const NRVJSCard* card,
                                 std::shared_ptr<KLVJSSignupNotification>* notification) const {
    return matchingReader_ ? matchingReader_->schemeForCard(card, notification) : nullptr;
}

void ZUDPaymentManager::readerManagerReaderChangedToState(
    ZUDReaderManager& manager, ZUDReaderManagerReaderState state,
    const ZUDReaderManagerStateInfo& userInfo) {
    switch (state) {
    case ZUDReaderManagerReaderStateGotCard:
        if (userInfo.cardDict && ZUDReaderManager::isAnyDatecsReaderType(manager.readerType())) {
            takeCard(*userInfo.cardDict);
            // Wiped only after takeCard has built the card and told the delegate. Card events that
            // fail the check above leave the manager's data in place.
            manager.clearCardDataDictionary();
        }
        break;
    case ZUDReaderManagerReaderStatePluggedIn:
        updateCurrentCheckoutReaderForCardReader(manager.currentReader());
        break;
    case ZUDReaderManagerReaderStateUnplugged:
        updateCurrentCheckoutReaderForCardReader(nullptr);
        break;
    default:
        break;
    }
}

// The delegate is called even when the data made no card, so the screen can react to a failed
// read; without a delegate the card is dropped.
void ZUDPaymentManager::takeCard(const ZUDReaderManagerCardDict& cardDict) {
    auto card = NRVJSCard::cardWithDatecsCardInfo(cardDict);
    if (auto listener = delegate()) {
        listener->paymentManagerGotCard(*this, std::move(card));
    }
}

} // namespace payment
