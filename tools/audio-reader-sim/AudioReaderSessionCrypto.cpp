/*
 * Simulates the reader's side of an encrypted channel. sealSessionKey has to run first: it stores
 * the AES key and leaves the RSA block for the host to fetch. After that, each message is
 * decrypted, checked for length and CRC, answered by the echo or the kernel, and then framed,
 * padded and encrypted with the same key. The session's fault switches touch only the outgoing
 * frame.
 */
#include "tools/audio-reader-sim/AudioReaderSessionCrypto.h"

#include "payment/AudioReaderSDK/ASCCrc.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"

#include <mbedtls/aes.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/rsa.h>

#include <array>

namespace ascsim {

namespace {

constexpr size_t kSealedMessageSize = 48;
constexpr size_t kRsaBlockSize = 256;
constexpr size_t kBlock = 16;

// The reader's cipher: AES-128-CBC, zero initialisation vector, no padding.
std::optional<platform::Bytes> aesCbc(const platform::Bytes& key, const platform::Bytes& input,
                                      bool encrypt) {
    // Before a session key exists its size is 0, so this check also refuses messages that come too
    // early. Empty input passes and gives empty output.
    if (key.size() != 16 || input.size() % kBlock != 0) {
        return std::nullopt;
    }
    // mbedtls overwrites the vector while it works, so each call starts from a fresh one and no
    // message depends on the one before.
    std::array<uint8_t, kBlock> iv{};
    platform::Bytes output(input.size());
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    int rc = encrypt ? mbedtls_aes_setkey_enc(&aes, key.data(), 128)
                     : mbedtls_aes_setkey_dec(&aes, key.data(), 128);
    if (rc == 0 && !input.empty()) {
        rc = mbedtls_aes_crypt_cbc(&aes, encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT,
                                   input.size(), iv.data(), input.data(), output.data());
    }
    mbedtls_aes_free(&aes);
    return rc == 0 ? std::optional(output) : std::nullopt;
}

uint16_t crcOf(const platform::Bytes& bytes, size_t length) {
    return payment::PREFIX_crc16ccit(bytes.data(), length, 0);
}

// CID, reserved byte, data length and data, as the host framed it with its CRC; none when the
// length or the CRC do not hold.
std::optional<platform::Bytes> openRequest(const platform::Bytes& plaintext) {
    // Four header bytes and two CRC bytes are the least a request can have, even without data.
    if (plaintext.size() < 6) {
        return std::nullopt;
    }
    // With a length field of 5 the body is 9 bytes, the CRC sits at offsets 9 and 10, and at least
    // 11 bytes are needed. Whatever follows is padding and is not looked at.
    const size_t body = 4 + (static_cast<size_t>(plaintext[2]) << 8 | plaintext[3]);
    if (plaintext.size() < body + 2) {
        return std::nullopt;
    }
    const uint16_t crc = crcOf(plaintext, body);
    if (plaintext[body] != (crc >> 8) || plaintext[body + 1] != (crc & 0xFF)) {
        return std::nullopt;
    }
    return platform::Bytes(plaintext.begin(), plaintext.begin() + static_cast<long>(body));
}

// Expects at least the four header bytes, which the caller has checked. The CRC is taken before
// the length field is falsified, so it still belongs to the true message.
platform::Bytes frameReply(platform::Bytes message, const SessionCryptoContents& session) {
    uint16_t crc = crcOf(message, message.size());
    if (session.corruptReplyCrc) {
        crc ^= 0xFFFF;
    }
    if (session.shortReply) {
        // More than the padding can hold.
        const size_t claimed = (static_cast<size_t>(message[2]) << 8 | message[3]) + kBlock;
        message[2] = static_cast<uint8_t>(claimed >> 8);
        message[3] = static_cast<uint8_t>(claimed & 0xFF);
    }
    message.push_back(static_cast<uint8_t>(crc >> 8));
    message.push_back(static_cast<uint8_t>(crc & 0xFF));
    // Rounds up to whole AES blocks: 11 bytes become 16, and 16 stay 16 with no extra block.
    message.resize((message.size() + kBlock - 1) / kBlock * kBlock, 0x00);
    return message;
}

// The 48-byte message that starts with the key, the rest random, under the host's public key.
std::optional<platform::Bytes> sealForHost(const platform::Bytes& sessionKey,
                                           const platform::Bytes& modulus, int exponent) {
    // All contexts are initialised before the first step that can fail, so the frees at the end
    // are valid whichever step stopped the chain.
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_rsa_context rsa;
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&drbg);
    mbedtls_rsa_init(&rsa, MBEDTLS_RSA_PKCS_V15, 0);
    mbedtls_mpi e;
    mbedtls_mpi_init(&e);
    platform::Bytes message(kSealedMessageSize);
    platform::Bytes block(kRsaBlockSize);
    // The order matters: the generator must be seeded before it is drawn from, and modulus and
    // exponent must both be imported before the key is completed. The first failure skips the
    // rest.
    bool sealed = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0) == 0 &&
                  mbedtls_ctr_drbg_random(&drbg, message.data(), message.size()) == 0 &&
                  mbedtls_mpi_lset(&e, exponent) == 0 &&
                  mbedtls_rsa_import_raw(&rsa, modulus.data(), modulus.size(), nullptr, 0, nullptr,
                                         0, nullptr, 0, nullptr, 0) == 0 &&
                  mbedtls_rsa_import(&rsa, nullptr, nullptr, nullptr, nullptr, &e) == 0 &&
                  mbedtls_rsa_complete(&rsa) == 0;
    if (sealed) {
        // The key replaces the first 16 random bytes and the other 32 stay random. The key must
        // not be longer than the message, which the caller ensures by accepting 16 bytes only.
        std::copy(sessionKey.begin(), sessionKey.end(), message.begin());
        sealed = mbedtls_rsa_pkcs1_encrypt(&rsa, mbedtls_ctr_drbg_random, &drbg, MBEDTLS_RSA_PUBLIC,
                                           message.size(), message.data(), block.data()) == 0;
    }
    mbedtls_mpi_free(&e);
    mbedtls_rsa_free(&rsa);
    mbedtls_ctr_drbg_free(&drbg);
    mbedtls_entropy_free(&entropy);
    return sealed ? std::optional(block) : std::nullopt;
}

} // namespace

bool sealSessionKey(AudioReaderContents& contents, const platform::Bytes& sessionKey,
                    const platform::Bytes& hostModulus, int publicExponent) {
    if (sessionKey.size() != 16) {
        return false;
    }
    auto block = sealForHost(sessionKey, hostModulus, publicExponent);
    if (!block) {
        return false;
    }
    // Stored only once sealing has worked, so a failure leaves the previous key and its block in
    // place together.
    contents.session.sessionKey = sessionKey;
    contents.rsaReply = {0x01, 0x00};
    contents.rsaReply.insert(contents.rsaReply.end(), block->begin(), block->end());
    return true;
}

Answer answerEncryptedMessage(AudioReaderContents& contents, const platform::Bytes& payload) {
    const auto& session = contents.session;
    auto plaintext = aesCbc(session.sessionKey, payload, false);
    auto request = plaintext ? openRequest(*plaintext) : std::nullopt;
    if (!request) {
        return refused(payment::ASCStatus_STATUS_ENCRYPTION_ERROR);
    }
    const uint8_t cid = (*request)[0];
    std::optional<platform::Bytes> reply;
    // An unset echo CID equals no value, so every message then goes to the kernel. The echoed
    // request still has its header but no CRC, which frameReply adds anew.
    if (session.echoCid == cid) {
        reply = request;
    } else {
        // The kernel gets the data without the four header bytes, but its reply has to bring a
        // header of its own, because frameReply adds only CRC and padding.
        reply =
            answerKernelCid(contents, cid, platform::Bytes(request->begin() + 4, request->end()));
    }
    if (!reply || reply->size() < 4) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    auto sealed = aesCbc(session.sessionKey, frameReply(*reply, session), true);
    return sealed ? ok(*sealed) : refused(payment::ASCStatus_STATUS_ENCRYPTION_ERROR);
}

} // namespace ascsim
