#include "payment/checkout/ZUDReaderManager.h"

#include "platform/foundation/SecureZero.h"

#include <cstdio>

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
    case ZUDReaderManagerReaderTypeUnknown:
        break;
    }
    return {ZUDReaderManagerReaderStateUnknown, false};
}

std::string twoDigits(std::optional<int> value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02li", static_cast<long>(value.value_or(0)));
    return text;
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
    for (auto& [key, value] : info.stateDictionary) {
        notification.userInfo.emplace(key, std::move(value));
    }
    if (environment_.notifications) {
        environment_.notifications->post(notification);
    }
}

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

std::optional<ZUDReaderManagerCardDict> ZUDReaderManager::sanitizedCardDict() const {
    if (!cardDataDictionary_ || !isAnyDatecsReaderType(readerType_)) {
        return std::nullopt;
    }
    const ASCMaskedCardDictionary none;
    const ASCMaskedCardDictionary& info =
        cardDataDictionary_->infoDict ? *cardDataDictionary_->infoDict : none;
    const std::string* const accountNumber = maskedCardText(info, ASCCardComponentKeyAccountNumber);
    if (!accountNumber || !cardDataDictionary_->data) {
        return std::nullopt;
    }
    const std::string* const holder = maskedCardText(info, ASCCardComponentKeyCardHolder);
    ZUDReaderManagerCardDict::InfoDict sanitized;
    sanitized.accountNumber = *accountNumber;
    sanitized.accountHolder = holder ? *holder : std::string();
    sanitized.expYear = twoDigits(maskedCardNumber(info, ASCCardComponentKeyCardExpYear));
    sanitized.expMonth = twoDigits(maskedCardNumber(info, ASCCardComponentKeyCardExpMonth));
    return ZUDReaderManagerCardDict{cardDataDictionary_->data, std::move(sanitized)};
}

void ZUDReaderManager::clearCardDataDictionary() {
    if (!cardDataDictionary_) {
        return;
    }
    if (cardDataDictionary_->data) {
        platform::secureZero(*cardDataDictionary_->data);
    }
    if (cardDataDictionary_->infoDict) {
        secureZero(*cardDataDictionary_->infoDict);
    }
    cardDataDictionary_.reset();
}

} // namespace payment
