/*
 * Keeps the reader's RSA block, its key version, the reader's serial number and a protected-mode
 * record in the keychain. All items share one service name and differ by their suffix as account.
 * Binary values are stored as Base64 text and the version as decimal text, and the getters reverse
 * this. store handles the first three items together and leaves the protected-mode record alone.
 */
#include "payment/AudioReaderSDK/ASCKeyStore.h"

#include "platform/foundation/Base64.h"

#include <charconv>

namespace payment {

namespace {

constexpr const char* kRSABlock = ".rsaBlock";
constexpr const char* kKeyVersion = ".rsaKeyVer";
constexpr const char* kSerial = ".sn";
constexpr const char* kProtectedModeRecord = ".sessionKeyData";

} // namespace

ASCKeyStore::ASCKeyStore(std::shared_ptr<platform::Keychain> keychain)
    : keychain_(std::move(keychain)) {}

// Writes the block, then the version, then the serial number; the first step that fails ends the
// call and its error is returned.
platform::Result<void> ASCKeyStore::store(const platform::Bytes& rsaBlock, int keyVersion,
                                          const std::optional<std::string>& deviceSerial) {
    const std::string service = kPrefix;
    auto stored = keychain_->setSecret(service, kRSABlock, platform::base64Encode(rsaBlock));
    if (!stored) {
        return stored;
    }
    stored = keychain_->setSecret(service, kKeyVersion, std::to_string(keyVersion));
    if (!stored) {
        return stored;
    }
    // Without a serial number the old one is removed; otherwise the new block would appear to
    // belong to the reader stored before.
    if (!deviceSerial) {
        return keychain_->removeSecret(service, kSerial);
    }
    return keychain_->setSecret(service, kSerial, *deviceSerial);
}

std::optional<std::string> ASCKeyStore::item(const char* suffix) const {
    return keychain_->secret(kPrefix, suffix);
}

std::optional<platform::Bytes> ASCKeyStore::bytesItem(const char* suffix) const {
    auto text = item(suffix);
    return text ? platform::base64Decode(*text) : std::nullopt;
}

std::optional<platform::Bytes> ASCKeyStore::rsaBlock() const {
    return bytesItem(kRSABlock);
}

// None when the item is missing, does not begin with a number or does not fit an int. Only the
// leading number counts: "12x" would give 12.
std::optional<int> ASCKeyStore::keyVersion() const {
    auto text = item(kKeyVersion);
    int version = 0;
    if (!text ||
        std::from_chars(text->data(), text->data() + text->size(), version).ec != std::errc{}) {
        return std::nullopt;
    }
    return version;
}

std::optional<std::string> ASCKeyStore::deviceSerial() const {
    return item(kSerial);
}

// Replaces any earlier record, independently of store.
platform::Result<void> ASCKeyStore::storeProtectedModeRecord(const platform::Bytes& record) {
    return keychain_->setSecret(kPrefix, kProtectedModeRecord, platform::base64Encode(record));
}

std::optional<platform::Bytes> ASCKeyStore::protectedModeRecord() const {
    return bytesItem(kProtectedModeRecord);
}

} // namespace payment
