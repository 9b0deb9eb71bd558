#pragma once

#include "payment/checkout/ZUDCardReader.h"
#include "platform/foundation/UserDefaults.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The saved card reader of each merchant and reader mask in the settings store, with the move
// of the two older storage forms to the current key. Every operation takes the store, so
// tests use one of their own; the app passes the standard one.
class ZUDReaderDefaults {
public:
    using Store = platform::UserDefaults;

    static std::shared_ptr<ZUDCardReader>
    savedCardReaderForMerchantCode(Store& store, const std::optional<std::string>& merchantCode,
                                   unsigned long readerMask);
    // Nothing is stored without a reader or a merchant code.
    static void saveCardReader(Store& store, const std::shared_ptr<ZUDCardReader>& reader,
                               const std::optional<std::string>& merchantCode,
                               unsigned long readerMask);
    static void resetSavedConnectionTypeForMerchantCode(Store& store,
                                                        const std::string& merchantCode,
                                                        unsigned long readerMask);
    static bool
    userHasSavedConnectionTypeForMerchantCode(const Store& store,
                                              const std::optional<std::string>& merchantCode,
                                              unsigned long readerMask);

    static std::string cardReaderDefaultsKeyForMerchantCode(const std::string& merchantCode,
                                                            unsigned long readerMask);
    static std::string
    legacyUserDefaultsKeyConnectionTypeWithMerchantCode(const std::string& merchantCode);
    static std::string legacyUserDefaultsKeyConnectedBluetoothReaderUUIDWithMerchantCode(
        const std::string& merchantCode);

    // None for no data or a stored value that cannot be read.
    static std::shared_ptr<ZUDCardReader>
    dearchiveCardReaderWithData(const std::optional<Json>& data);
    static bool legacyUserHasSavedConnectionTypeWithMerchantCode(const Store& store,
                                                                 const std::string& merchantCode);
    // 1 for Bluetooth LE, 0 for audio.
    static long legacySavedConnectionTypeWithMerchantCode(const Store& store,
                                                          const std::string& merchantCode);
    static std::shared_ptr<KLVBluetoothReader>
    legacySavedConnectedBluetoothReaderWithMerchantCode(const Store& store,
                                                        const std::string& merchantCode);
    static void legacyResetSavedReaderConnectionWithMerchantCode(Store& store,
                                                                 const std::string& merchantCode);
};

} // namespace payment
