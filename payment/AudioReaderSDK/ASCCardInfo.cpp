/*
 * Setters that take their optional by value and move it in; passing nullopt clears the field.
 */
#include "payment/AudioReaderSDK/ASCCardInfo.h"

namespace payment {

void ASCCardInfo::setAtr(std::optional<platform::Bytes> atr) {
    atr_ = std::move(atr);
}

void ASCCardInfo::setRfCardInfo(std::optional<DTRFCardInfo> rfCardInfo) {
    rfCardInfo_ = std::move(rfCardInfo);
}

} // namespace payment
