// The receipt address's digest and cipher: SHA-1 of the receipt id, AES-256-CBC with PKCS#7
// padding under the service's key and IV.
#include "printer-extension/cloud/CloudServicesSettings.h"
#include "printer-extension/cloud/SMCSAllReceipts.h"

#include "platform/foundation/Base64.h"

#include <mbedtls/aes.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/sha1.h>

// Turns receipt text into the two encoded forms its web address needs: a lowercase hex digest, and
// Base64 text of the encrypted bytes. The text version of the encryption hands its bytes to the
// data version and passes a refusal on as no value. Key and IV are read from the current settings
// at each call, so nothing is kept between calls.
std::string SMCSAllReceipts::sha1WithString(const std::string& text) {
    unsigned char digest[20];
    mbedtls_sha1_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::optional<std::string> SMCSAllReceipts::aes256WithString(const std::string& text) {
    auto encrypted = aes256EncryptData(platform::Bytes(text.begin(), text.end()));
    if (!encrypted) {
        return std::nullopt;
    }
    return platform::base64Encode(*encrypted);
}

std::optional<platform::Bytes> SMCSAllReceipts::aes256EncryptData(const platform::Bytes& data) {
    auto settings = CloudServicesSettings::current();
    if (settings.receiptKey.size() != 32 || settings.receiptIV.size() != 16) {
        return std::nullopt;
    }
    // The padding is 1 to 16 bytes, never 0: 20 bytes of data get 12 bytes of value 12, and 32
    // bytes get a whole extra block of 16.
    size_t padding = 16 - data.size() % 16;
    platform::Bytes buffer(data);
    buffer.insert(buffer.end(), padding, uint8_t(padding));
    // CBC writes the last cipher block back into the IV it is given, so it works on a copy.
    unsigned char iv[16];
    std::copy(settings.receiptIV.begin(), settings.receiptIV.end(), iv);
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    // The || stops at the first failure, so nothing is encrypted under a key that was not set.
    int failed =
        mbedtls_aes_setkey_enc(
            &aes, reinterpret_cast<const unsigned char*>(settings.receiptKey.data()), 256) ||
        mbedtls_aes_crypt_cbc(&aes, MBEDTLS_AES_ENCRYPT, buffer.size(), iv, buffer.data(),
                              buffer.data());
    mbedtls_aes_free(&aes);
    if (failed) {
        mbedtls_platform_zeroize(buffer.data(), buffer.size());
        return std::nullopt;
    }
    return buffer;
}
