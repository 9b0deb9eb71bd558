/*
 * Keeps one archived card reader per merchant code and reader mask in the settings store and finds
 * it again in any of three forms. A lookup tries the key with the mask, then the pair of legacy
 * keys, then the key without a mask. A reader found in one of the older forms is removed there and
 * saved under the masked key, so a lookup may write to the store. There is no state besides the
 * store passed in.
 */
#include "payment/checkout/ZUDReaderDefaults.h"

#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/ZUDCardReaderArchive.h"

namespace payment {

namespace {

// These strings are parts of the keys that stored settings are found by; changing one would leave
// readers saved under the old key unfound.
constexpr const char* kDataKey = "ZUDReaderDefaultsDataKey";
constexpr const char* kLegacyConnectionTypeKey = "ZUDReaderManagerConnectionType";
constexpr const char* kLegacyBluetoothReaderKey = "ZUDReaderManagerConnectedBluetoothReaderUUIDKey";
constexpr const char* kLegacyConnectionTypeAudio = "ZUDReaderManagerConnectionTypeAudio";

// An empty code names no merchant: records under it would be shared by whoever has none.
bool hasCode(const std::optional<std::string>& merchantCode) {
    return merchantCode && !merchantCode->empty();
}

// The legacy reader was saved either as the reader's dictionary or as its peripheral's UUID.
std::shared_ptr<KLVBluetoothReader> legacyBluetoothReader(const Json& saved) {
    if (saved.is_string()) {
        return KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(
            saved.get<std::string>());
    }
    if (!saved.is_object()) {
        return nullptr;
    }
    KLVBluetoothReader::Archive dict;
    // Values that are not strings are left out, and the reader is built from the rest.
    for (auto entry = saved.begin(); entry != saved.end(); ++entry) {
        if (entry->is_string()) {
            dict[entry.key()] = entry->get<std::string>();
        }
    }
    return KLVBluetoothReader::bluetoothReaderWithDict(dict);
}

// Builds a reader from the legacy values and erases them, so the caller must save the result or
// the merchant's choice is lost.
std::shared_ptr<ZUDCardReader> migrateLegacyReader(ZUDReaderDefaults::Store& store,
                                                   const std::string& merchantCode) {
    long legacyType =
        ZUDReaderDefaults::legacySavedConnectionTypeWithMerchantCode(store, merchantCode);
    auto bluetoothReader =
        ZUDReaderDefaults::legacySavedConnectedBluetoothReaderWithMerchantCode(store, merchantCode);
    // Must come after both reads above, since it removes the very keys they use.
    ZUDReaderDefaults::legacyResetSavedReaderConnectionWithMerchantCode(store, merchantCode);
    KLVPinPlusReaderConfiguration configuration;
    configuration.setTransportType(legacyType == 1 ? KLVTransportTypeBluetooth
                                                   : KLVTransportTypeAudioSonavex);
    configuration.setBluetoothReader(std::move(bluetoothReader));
    // The legacy keys hold just a connection type and a Bluetooth reader, so there is no device
    // information to pass.
    return ZUDCardReader::cardReaderPinPlusWithDeviceInfo(nullptr, std::move(configuration));
}

} // namespace

std::shared_ptr<ZUDCardReader> ZUDReaderDefaults::savedCardReaderForMerchantCode(
    Store& store, const std::optional<std::string>& merchantCode, unsigned long readerMask) {
    if (!hasCode(merchantCode)) {
        return nullptr;
    }
    const std::string key = cardReaderDefaultsKeyForMerchantCode(*merchantCode, readerMask);
    // A value under the masked key settles the lookup: if it cannot be read the result is none,
    // and the older forms are not tried.
    if (auto data = store.objectForKey(key)) {
        return dearchiveCardReaderWithData(data);
    }
    // The connection type key alone decides whether there is a legacy record; a saved Bluetooth
    // reader without it is not migrated.
    if (legacyUserHasSavedConnectionTypeWithMerchantCode(store, *merchantCode)) {
        auto reader = migrateLegacyReader(store, *merchantCode);
        saveCardReader(store, reader, merchantCode, readerMask);
        return reader;
    }
    // Mask 0 gives the key without a mask suffix. When readerMask is itself 0 this is the key
    // already tried above, so nothing more is found.
    const std::string unmaskedKey = cardReaderDefaultsKeyForMerchantCode(*merchantCode, 0);
    auto unmasked = store.objectForKey(unmaskedKey);
    if (!unmasked) {
        return nullptr;
    }
    // The record is moved, not copied: the first non-zero mask that asks takes it, and a later
    // lookup with another mask no longer finds it here.
    store.removeObjectForKey(unmaskedKey);
    store.synchronize();
    auto reader = dearchiveCardReaderWithData(unmasked);
    saveCardReader(store, reader, merchantCode, readerMask);
    return reader;
}

void ZUDReaderDefaults::saveCardReader(Store& store, const std::shared_ptr<ZUDCardReader>& reader,
                                       const std::optional<std::string>& merchantCode,
                                       unsigned long readerMask) {
    if (!reader || !hasCode(merchantCode)) {
        return;
    }
    // Replaces whatever was stored for the same merchant and mask; records under other masks stay
    // as they are.
    store.setObject(archivedCardReader(*reader),
                    cardReaderDefaultsKeyForMerchantCode(*merchantCode, readerMask));
    store.synchronize();
}

// Clears the key of this mask alone. With a non-zero mask, a record under the unmasked key or the
// legacy keys stays and can still be found by a lookup.
void ZUDReaderDefaults::resetSavedConnectionTypeForMerchantCode(Store& store,
                                                                const std::string& merchantCode,
                                                                unsigned long readerMask) {
    store.removeObjectForKey(cardReaderDefaultsKeyForMerchantCode(merchantCode, readerMask));
    store.synchronize();
}

// Checks the same three places as savedCardReaderForMerchantCode but migrates nothing, hence the
// const store. True means that a value exists, not that it can be read back into a reader.
bool ZUDReaderDefaults::userHasSavedConnectionTypeForMerchantCode(
    const Store& store, const std::optional<std::string>& merchantCode, unsigned long readerMask) {
    if (!hasCode(merchantCode)) {
        return false;
    }
    return store.objectForKey(cardReaderDefaultsKeyForMerchantCode(*merchantCode, readerMask)) ||
           store.objectForKey(cardReaderDefaultsKeyForMerchantCode(*merchantCode, 0)) ||
           legacyUserHasSavedConnectionTypeWithMerchantCode(store, *merchantCode);
}

// For merchant "ABC", mask 5 gives "ZUDReaderDefaultsDataKey-ABC5" and mask 0 gives
// "ZUDReaderDefaultsDataKey-ABC", the form the lookup falls back to.
std::string ZUDReaderDefaults::cardReaderDefaultsKeyForMerchantCode(const std::string& merchantCode,
                                                                    unsigned long readerMask) {
    std::string key = std::string(kDataKey) + "-" + merchantCode;
    if (readerMask != 0) {
        key += std::to_string(readerMask);
    }
    return key;
}

std::string ZUDReaderDefaults::legacyUserDefaultsKeyConnectionTypeWithMerchantCode(
    const std::string& merchantCode) {
    return std::string(kLegacyConnectionTypeKey) + "-" + merchantCode;
}

std::string ZUDReaderDefaults::legacyUserDefaultsKeyConnectedBluetoothReaderUUIDWithMerchantCode(
    const std::string& merchantCode) {
    return std::string(kLegacyBluetoothReaderKey) + "-" + merchantCode;
}

std::shared_ptr<ZUDCardReader>
ZUDReaderDefaults::dearchiveCardReaderWithData(const std::optional<Json>& data) {
    return data ? unarchivedCardReader(*data) : nullptr;
}

bool ZUDReaderDefaults::legacyUserHasSavedConnectionTypeWithMerchantCode(
    const Store& store, const std::string& merchantCode) {
    return store.objectForKey(legacyUserDefaultsKeyConnectionTypeWithMerchantCode(merchantCode))
        .has_value();
}

long ZUDReaderDefaults::legacySavedConnectionTypeWithMerchantCode(const Store& store,
                                                                  const std::string& merchantCode) {
    auto saved =
        store.stringForKey(legacyUserDefaultsKeyConnectionTypeWithMerchantCode(merchantCode));
    // Anything but the audio string counts as Bluetooth, a missing value included, so the key's
    // presence has to be checked first, as the lookup does before it migrates.
    return saved == kLegacyConnectionTypeAudio ? 0 : 1;
}

std::shared_ptr<KLVBluetoothReader>
ZUDReaderDefaults::legacySavedConnectedBluetoothReaderWithMerchantCode(
    const Store& store, const std::string& merchantCode) {
    auto saved = store.objectForKey(
        legacyUserDefaultsKeyConnectedBluetoothReaderUUIDWithMerchantCode(merchantCode));
    // None both when nothing is stored and when the stored value has neither of the two known
    // shapes; migration then goes on without a Bluetooth reader.
    return saved ? legacyBluetoothReader(*saved) : nullptr;
}

// Removing the connection type makes the legacy check false afterwards, so a merchant's record is
// migrated only once.
void ZUDReaderDefaults::legacyResetSavedReaderConnectionWithMerchantCode(
    Store& store, const std::string& merchantCode) {
    store.removeObjectForKey(legacyUserDefaultsKeyConnectionTypeWithMerchantCode(merchantCode));
    store.removeObjectForKey(
        legacyUserDefaultsKeyConnectedBluetoothReaderUUIDWithMerchantCode(merchantCode));
    store.synchronize();
}

} // namespace payment
