/*
 * Frames requests with a length and CRC, encrypts them, and decrypts and checks the replies. The
 * caller builds a request with buildRequest(), encrypted form chosen, and passes it to exchange(),
 * which runs the cipher, the caller's `send`, the cipher again and checkReply() in that order.
 * Nothing is kept between calls; the session key comes in with each one.
 */
#include "payment/AudioReaderSDK/ASCSessionCrypto.h"

#include "payment/AudioReaderSDK/ASCCrc.h"
#include "payment/AudioReaderSDK/ASCError.h"
#include "platform/foundation/SecureZero.h"

#include <mbedtls/aes.h>

#include <array>

namespace payment {

namespace {

constexpr size_t kHeaderSize = 4;
constexpr size_t kCrcSize = 2;
constexpr size_t kMaxKeySize = 32;

// The CRC is computed before either byte is appended, so it covers only header and data. It goes
// high byte first, the order checkReply() expects.
void appendCrc(platform::Bytes& message) {
    const uint16_t crc = PREFIX_crc16ccit(message.data(), message.size(), 0);
    message.push_back(static_cast<uint8_t>(crc >> 8));
    message.push_back(static_cast<uint8_t>(crc & 0xFF));
}

// Rounds up to whole blocks: 17 gives 32, while 16 stays 16.
size_t paddedSize(size_t size) {
    return (size + ASCSessionCrypto::kBlockSize - 1) / ASCSessionCrypto::kBlockSize *
           ASCSessionCrypto::kBlockSize;
}

} // namespace

platform::Error ASCSessionCrypto::invalidData() {
    return PREFIX_makeError(kInvalidDataCode, "Invalid data received");
}

platform::Result<platform::Bytes>
ASCSessionCrypto::buildRequest(int cid, const platform::Bytes& data, bool encrypted) {
    const size_t framed = kHeaderSize + data.size() + kCrcSize;
    // For encrypted requests the padded size counts: 506 data bytes make 512 and fit, 507 make
    // 513, padded to 528, and are refused. The limit also keeps the length within its two header
    // bytes.
    if ((encrypted ? paddedSize(framed) : framed) > kRequestBufferSize) {
        return PREFIX_makeError(-9, "Invalid argument: %@", {"data"});
    }
    platform::Bytes request{static_cast<uint8_t>(cid & 0xFF), 0x00,
                            static_cast<uint8_t>(data.size() >> 8),
                            static_cast<uint8_t>(data.size() & 0xFF)};
    request.reserve(paddedSize(framed));
    request.insert(request.end(), data.begin(), data.end());
    appendCrc(request);
    if (encrypted) {
        // Padding follows the CRC and is counted neither in it nor in the length field.
        request.resize(paddedSize(framed), 0x00);
    }
    return request;
}

std::optional<platform::Bytes> ASCSessionCrypto::aesCryptMessage(const platform::Bytes& data,
                                                                 bool encrypt,
                                                                 const platform::Bytes& key) {
    // The key limit protects the copy into the fixed 32-byte buffer below.
    if (data.size() % kBlockSize != 0 || key.size() > kMaxKeySize) {
        return std::nullopt;
    }
    std::array<uint8_t, kMaxKeySize> keyBuffer{};
    std::copy(key.begin(), key.end(), keyBuffer.begin());
    const unsigned keyBits = key.size() <= 16 ? 128 : 256;
    // The library updates the vector while it works, so each call needs a fresh one for its
    // message to start from zero.
    std::array<uint8_t, kBlockSize> iv{};
    platform::Bytes output(data.size());
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    int rc = encrypt ? mbedtls_aes_setkey_enc(&aes, keyBuffer.data(), keyBits)
                     : mbedtls_aes_setkey_dec(&aes, keyBuffer.data(), keyBits);
    platform::secureZero(keyBuffer.data(), keyBuffer.size());
    // Empty input skips the cipher and gives an empty output, not a failure.
    if (rc == 0 && !data.empty()) {
        rc = mbedtls_aes_crypt_cbc(&aes, encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT,
                                   data.size(), iv.data(), data.data(), output.data());
    }
    mbedtls_aes_free(&aes);
    if (rc != 0) {
        platform::secureZero(output);
        return std::nullopt;
    }
    return output;
}

platform::Result<platform::Bytes> ASCSessionCrypto::exchange(
    const platform::Bytes& request, const platform::Bytes& sessionKey,
    const std::function<platform::Result<platform::Bytes>(const platform::Bytes&)>& send) {
    // Fails when the request is not a multiple of 16 bytes, as one built with `encrypted` false
    // may be.
    auto sealed = aesCryptMessage(request, true, sessionKey);
    if (!sealed) {
        return invalidData();
    }
    auto reply = send(*sealed);
    if (!reply) {
        // Errors from `send` pass through unchanged, so callers can tell them from a reply that
        // arrived but was invalid.
        return reply.error();
    }
    auto plaintext = aesCryptMessage(*reply, false, sessionKey);
    if (!plaintext) {
        return invalidData();
    }
    // The result holds its own copy of the bytes, so the plaintext can be wiped whether or not the
    // check passed.
    auto checked = checkReply(*plaintext);
    // The kernel's replies may carry card data.
    platform::secureZero(*plaintext);
    return checked;
}

platform::Result<platform::Bytes> ASCSessionCrypto::checkReply(const platform::Bytes& plaintext) {
    // Guards the reads of bytes 2 and 3; an empty reply, which decrypts to nothing, ends here.
    if (plaintext.size() < kHeaderSize) {
        return invalidData();
    }
    const size_t length = static_cast<size_t>(plaintext[2]) << 8 | plaintext[3];
    // A length of 5 needs 4 + 5 + 2 = 11 bytes; in a 16-byte plaintext the last 5 are padding and
    // are ignored.
    if (plaintext.size() < kHeaderSize + length + kCrcSize) {
        return invalidData();
    }
    const size_t body = kHeaderSize + length;
    const uint16_t crc = PREFIX_crc16ccit(plaintext.data(), body, 0);
    if (plaintext[body] != (crc >> 8) || plaintext[body + 1] != (crc & 0xFF)) {
        return PREFIX_makeError(kInvalidDataCode, "Invalid data checksum");
    }
    // The header stays in the answer, so the data begins at offset 4; CRC and padding are cut off.
    return platform::Bytes(plaintext.begin(), plaintext.begin() + static_cast<long>(body));
}

} // namespace payment
