/*
 * Gets a session key from the reader and uses it for encrypted card messages. The reader's
 * protected-mode record holds an RSA block, which rsaDecryptionKey_ turns into the session key, so
 * that key must be set or loaded first. sessionKeyForReader() caches the result by serial number
 * and key versions, and powerOff() empties the cache. Plain messages skip all of this.
 */
#include "payment/AudioReaderSDK/ASCSessionCrypto.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/foundation/SecureZero.h"

namespace payment {

namespace {

// The protected-mode record: two zero bytes, 16 of serial, 8 of key versions, the RSA block.
constexpr size_t kRsaBlockOffset = 26;

// These match the key types that keysFromVersions() writes, 6 for RSA and 1 for AES.
constexpr int kRsaKeyType = 6;
constexpr int kAesKeyType = 1;

} // namespace

platform::Result<void>
AudioSmartCardReader::emvSetRSADecryptionKey(const platform::Bytes& exponent,
                                             const platform::Bytes& modulus) {
    return rsaDecryptionKey_.set(exponent, modulus);
}

platform::Result<void>
AudioSmartCardReader::emvLoadRSADecryptionKeyFile(const std::filesystem::path& file) {
    return rsaDecryptionKey_.loadKeyFile(file);
}

platform::Result<void>
AudioSmartCardReader::emvLoadRSADecryptionKeySetting(const platform::UserDefaults& settings) {
    auto file = settings.stringForKey(kRSADecryptionKeyFileSetting);
    // A setting that is absent or empty counts as success and leaves the key as it was.
    if (!file || file->empty()) {
        return {};
    }
    return emvLoadRSADecryptionKeyFile(*file);
}

platform::Result<platform::Bytes> AudioSmartCardReader::emvLoadSessionKey() {
    auto entered = emvEnterProtectedMode();
    if (!entered.record) {
        // The record may be absent without a stated error, in which case the invalid-data error is
        // used.
        return entered.error.value_or(ASCSessionCrypto::invalidData());
    }
    const platform::Bytes& record = *entered.record;
    // The whole block must be present before it is cut out; bytes after it are ignored.
    if (record.size() < kRsaBlockOffset + ASCRsaDecryptionKey::kKeySize) {
        return ASCSessionCrypto::invalidData();
    }
    return rsaDecryptionKey_.decryptSessionKey(
        platform::Bytes(record.begin() + kRsaBlockOffset,
                        record.begin() + kRsaBlockOffset + ASCRsaDecryptionKey::kKeySize));
}

// The key of this reader and key set from the cache, or a fresh one from its protected-mode
// record. A reader that cannot tell its serial number or key list gets a fresh key each time.
platform::Result<platform::Bytes> AudioSmartCardReader::sessionKeyForReader() {
    auto info = getDeviceInfo();
    auto keys = kmGetKeysInfo();
    // A failed lookup becomes an empty serial number or version 0 here and does not end the call.
    const std::string serial = info ? info->serialNumber.value_or(std::string{}) : std::string{};
    const auto cacheKey =
        ASCSessionKeyCache::cacheKey(serial, keys ? keys->getKeyVersion(kRsaKeyType, 0) : 0,
                                     keys ? keys->getKeyVersion(kAesKeyType, 0) : 0);
    if (cacheKey) {
        if (auto cached = sessionKeys_.find(*cacheKey)) {
            return *cached;
        }
    }
    auto loaded = emvLoadSessionKey();
    if (cacheKey) {
        sessionKeys_.store(*cacheKey, loaded ? std::optional(*loaded) : std::nullopt);
    }
    return loaded;
}

platform::Result<MessageResponse>
AudioSmartCardReader::emvTransmitMessageCID(int cid, const platform::Bytes& data, bool encrypted) {
    // The request is built first, so bad input fails before any key is fetched from the reader.
    auto request = ASCSessionCrypto::buildRequest(cid, data, encrypted);
    if (!request) {
        return request.error();
    }
    if (!encrypted) {
        return exchangeMessage(*request);
    }
    auto sessionKey = sessionKeyForReader();
    if (!sessionKey) {
        // This early return skips the clearing further down, so the request is wiped here.
        platform::secureZero(*request);
        return sessionKey.error();
    }
    auto reply =
        ASCSessionCrypto::exchange(*request, *sessionKey, [this](const platform::Bytes& sealed) {
            return transmitMessageRaw(sealed, true);
        });
    // Wiped before the reply is checked, so that success and failure both clear the request and
    // the key.
    platform::secureZero(*request);
    platform::secureZero(*sessionKey);
    if (!reply) {
        return reply.error();
    }
    // The response must be built before the reply is wiped, as only zeros are left afterwards.
    MessageResponse response(*reply);
    platform::secureZero(*reply);
    return response;
}

} // namespace payment
