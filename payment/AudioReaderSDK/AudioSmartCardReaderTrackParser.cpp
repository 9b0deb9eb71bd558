/*
 * Passes both track strings to PREFIX_msProcessFinancialCard() and returns its result unchanged,
 * without using any reader state.
 */
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"

namespace payment {

std::optional<ASCCardFields>
AudioSmartCardReader::msProcessFinancialCard(const std::string& track1,
                                             const std::string& track2) const {
    return PREFIX_msProcessFinancialCard(track1, track2);
}

} // namespace payment
