/*
 * Changes the manager's type and state and tells the listeners. A type change selects the matching
 * state through ruleForType and decides whether the identified reader stays; setReaderState then
 * stores the state, calls the delegate and posts a notification. Card details go to the delegate
 * alone, while the notification carries just the names of types and states. Wiping the card data
 * is handled here too.
 */
#include "payment/checkout/ZUDReaderManager.h"

#include "payment/checkout/ZUDSanitizedCardDict.h"
#include "platform/foundation/SecureZero.h"

namespace payment {

namespace {

// The state each new type brings, and whether the identified reader stays.
struct TypeRule {
    ZUDReaderManagerReaderState state;
    bool keepsReader;
};

TypeRule ruleForType(ZUDReaderManagerReaderType type) {
    switch (type) {
    case ZUDReaderManagerReaderTypeDeviceUnplugged:
        return {ZUDReaderManagerReaderStateUnplugged, false};
    case ZUDReaderManagerReaderTypeAudioSCR_A:
    case ZUDReaderManagerReaderTypeAudioSCR_B:
    case ZUDReaderManagerReaderTypePinPlus:
        return {ZUDReaderManagerReaderStatePluggedIn, true};
    case ZUDReaderManagerReaderTypeDeterminingReader:
        return {ZUDReaderManagerReaderStateDeterminingReader, false};
    // Leaves the switch to share the final return with values outside the enum.
    case ZUDReaderManagerReaderTypeUnknown:
        break;
    }
    return {ZUDReaderManagerReaderStateUnknown, false};
}

} // namespace

void ZUDReaderManager::setReaderType(ZUDReaderManagerReaderType type) {
    if (type == readerType_) {
        return;
    }
    // A late detection result does not turn an unplugged reader into an unknown one.
    if (type == ZUDReaderManagerReaderTypeUnknown &&
        readerType_ == ZUDReaderManagerReaderTypeDeviceUnplugged) {
        return;
    }
    // Both type fields are updated before setReaderState, which reads them for the listeners. If
    // the new type brings the state already held, as from AudioSCR_A to PinPlus while PluggedIn,
    // setReaderState returns early and nobody is told.
    previousReaderType_ = readerType_;
    readerType_ = type;
    const TypeRule rule = ruleForType(type);
    if (!rule.keepsReader) {
        currentReader_.reset();
    }
    setReaderState(rule.state);
}

void ZUDReaderManager::setReaderState(ZUDReaderManagerReaderState state) {
    if (state == readerState_) {
        return;
    }
    previousReaderState_ = readerState_;
    readerState_ = state;
    ZUDReaderManagerStateInfo info{stateDictionary(), std::nullopt};
    if (state == ZUDReaderManagerReaderStateGotCard) {
        info.cardDict = sanitizedCardDict();
    }
    if (const auto listener = delegate()) {
        listener->readerManagerReaderChangedToState(*this, state, info);
    }
    platform::Notification notification{kZUDReaderManagerNotificationNameReaderChange, nullptr, {}};
    // The delegate has been served and info is not used again, so its texts can be moved out.
    // cardDict is deliberately not among the entries copied here.
    for (auto& [key, value] : info.stateDictionary) {
        notification.userInfo.emplace(key, std::move(value));
    }
    if (environment_.notifications) {
        environment_.notifications->post(notification);
    }
}

// The type pair describes the last type change. When only the state moves on, for example to
// GotCard, the same pair is repeated.
std::map<std::string, std::string> ZUDReaderManager::stateDictionary() const {
    return {
        {kZUDReaderManagerNotificationKeyReaderTypeTo,
         NSStringFromZUDReaderManagerReaderType(readerType_)},
        {kZUDReaderManagerNotificationKeyReaderTypeFrom,
         NSStringFromZUDReaderManagerReaderType(previousReaderType_)},
        {kZUDReaderManagerNotificationKeyReaderStateTo,
         NSStringFromZUDReaderManagerReaderState(readerState_)},
        {kZUDReaderManagerNotificationKeyReaderStateFrom,
         NSStringFromZUDReaderManagerReaderState(previousReaderState_)},
    };
}

// Gives nothing without card data or when the current type is not one that isAnyDatecsReaderType
// accepts.
std::optional<ZUDReaderManagerCardDict> ZUDReaderManager::sanitizedCardDict() const {
    if (!cardDataDictionary_ || !isAnyDatecsReaderType(readerType_)) {
        return std::nullopt;
    }
    return sanitizedCardDictionary(*cardDataDictionary_);
}

void ZUDReaderManager::clearCardDataDictionary() {
    if (!cardDataDictionary_) {
        return;
    }
    // Releasing memory does not erase it, so the contents are overwritten before the reset.
    if (cardDataDictionary_->data) {
        platform::secureZero(*cardDataDictionary_->data);
    }
    if (cardDataDictionary_->infoDict) {
        secureZero(*cardDataDictionary_->infoDict);
    }
    cardDataDictionary_.reset();
}

} // namespace payment
