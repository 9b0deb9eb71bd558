/*
 * Takes over a new set of supported readers from a notification and answers questions about the
 * mask's bits. The mask and merchant code are stored first, because the search for a saved reader
 * and any new detection depend on them. A reader already identified is then put through a
 * simulated unplug and plug, so that it is detected again under the new mask.
 */
#include "payment/checkout/ZUDReaderDefaults.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/webservice/NRVCashierUserDefaults.h"

namespace payment {

namespace {

// std::any matches exact types only: an int 4 is not found by asking for long, hence the list. At
// most one type matches. A signed value is cast, so -1 would set every bit.
template <class... Integers> std::optional<unsigned long> integerOf(const std::any& value) {
    std::optional<unsigned long> result;
    ((value.type() == typeid(Integers)
          ? void(result = static_cast<unsigned long>(std::any_cast<Integers>(value)))
          : void()),
     ...);
    return result;
}

// The mask as any integer type a poster may have used; none when it is not a number.
std::optional<unsigned long> maskOf(const std::any& value) {
    return integerOf<unsigned long, long, unsigned int, int, unsigned long long, long long,
                     unsigned short, short>(value);
}

} // namespace

void ZUDReaderManager::webServiceDidChangeReaderMask(const platform::Notification& notification) {
    const auto maskEntry = notification.userInfo.find(kZUDReaderManagerNotificationKeyReaderMask);
    if (maskEntry == notification.userInfo.end()) {
        return;
    }
    // An entry that is not an integer leaves mask, merchant and reader as they were.
    const auto mask = maskOf(maskEntry->second);
    if (!mask) {
        return;
    }
    supportedReadersMask_ = *mask;
    const auto merchant = notification.userInfo.find(kZUDReaderManagerNotificationKeyMerchantCode);
    // A missing merchant entry clears the code, so the search below does not use the previous
    // merchant's.
    if (merchant == notification.userInfo.end()) {
        currentMerchantCode_.reset();
    } else if (const auto* text = std::any_cast<std::string>(&merchant->second)) {
        currentMerchantCode_ = *text;
    }
    if (isPinDeviceMaskSupported()) {
        std::optional<KLVPinPlusReaderConfiguration> configuration;
        if (environment_.defaults) {
            if (const auto saved = ZUDReaderDefaults::savedCardReaderForMerchantCode(
                    *environment_.defaults, currentMerchantCode_, supportedReadersMask_)) {
                configuration = saved->readerConfiguration();
            }
        }
        // The configuration stays empty when there are no defaults or no saved reader.
        setupForReaderConfiguration(configuration);
    }
    if (currentReader_) {
        forceUpdateReaderTypeForHeadSetChangeToPluggedIn(true);
    }
}

bool ZUDReaderManager::isPinPlusMaskSupported() const {
    return (supportedReadersMask_ & ZUDReaderMaskPinPlus) != 0;
}

bool ZUDReaderManager::isBluepadMaskSupported() const {
    return (supportedReadersMask_ & ZUDReaderMaskBluepad) != 0;
}

bool ZUDReaderManager::isPinDeviceMaskSupported() const {
    return (supportedReadersMask_ & (ZUDReaderMaskPinPlus | ZUDReaderMaskBluepad)) != 0;
}

// True as soon as this bit is set, whatever the other bits hold. Plug changes of the audio route
// are then ignored.
bool ZUDReaderManager::isAdyenOnly() const {
    return (supportedReadersMask_ & ZUDReaderMaskAdyen) != 0;
}

} // namespace payment
