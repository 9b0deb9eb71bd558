#include "payment/AudioReaderSDK/ASCRsaDecryptionKey.h"

#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCSessionCrypto.h"
#include "platform/foundation/OwnFile.h"
#include "platform/foundation/SecureZero.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <array>
#include <sys/stat.h>

namespace payment {

namespace {

constexpr int kPublicExponent = 65537;
constexpr char kPersonalisation[] = "ASCRsaDecryptionKey";

platform::Error invalidKey(std::string_view what) {
    return PREFIX_makeError(-9, "Invalid argument: %@", {what});
}

// A private key file must be the running user's and not open to anyone else, as a login key
// is. It is checked and parsed from one open of it, so a link swapped in meanwhile cannot bring
// another user's key.
platform::Result<std::string> readKeyFile(const std::filesystem::path& file) {
    auto read = platform::readOwnFile(file);
    if (!read) {
        if (read.error().code == static_cast<long>(platform::OwnFileError::notOwn)) {
            return PREFIX_makeError(-9, "RSA key file %@ belongs to another user: it must be yours",
                                    {file.string()});
        }
        return PREFIX_makeError(-9, "RSA key file %@ cannot be read", {file.string()});
    }
    if ((read->mode & (S_IRWXG | S_IRWXO)) != 0) {
        platform::secureZero(read->bytes);
        return PREFIX_makeError(-9, "RSA key file %@ is open to other users: allow only its owner",
                                {file.string()});
    }
    return std::move(read->bytes);
}

// The library takes a PEM text with its terminating zero counted, and DER as it is.
int parseKey(mbedtls_pk_context& pk, const std::string& bytes) {
    const bool pem = bytes.find("-----BEGIN ") != std::string::npos;
    return mbedtls_pk_parse_key(&pk, reinterpret_cast<const unsigned char*>(bytes.c_str()),
                                bytes.size() + (pem ? 1 : 0), nullptr, 0);
}

} // namespace

struct ASCRsaDecryptionKey::Context {
    mbedtls_rsa_context rsa;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    bool seeded = false;
    bool set = false;

    Context() {
        mbedtls_rsa_init(&rsa, MBEDTLS_RSA_PKCS_V15, 0);
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        seeded = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy,
                                       reinterpret_cast<const unsigned char*>(kPersonalisation),
                                       sizeof kPersonalisation - 1) == 0;
    }
    ~Context() {
        mbedtls_rsa_free(&rsa);
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }

    // Takes `key` when it is a complete, consistent 2048-bit private key; frees it either way.
    bool adopt(mbedtls_rsa_context& key) {
        bool good = mbedtls_rsa_get_len(&key) == kKeySize && mbedtls_rsa_check_privkey(&key) == 0;
        if (good) {
            mbedtls_rsa_free(&rsa);
            mbedtls_rsa_init(&rsa, MBEDTLS_RSA_PKCS_V15, 0);
            good = mbedtls_rsa_copy(&rsa, &key) == 0;
            set = good;
        }
        mbedtls_rsa_free(&key);
        return good;
    }
};

ASCRsaDecryptionKey::ASCRsaDecryptionKey() : context_(std::make_unique<Context>()) {}

ASCRsaDecryptionKey::~ASCRsaDecryptionKey() = default;

bool ASCRsaDecryptionKey::isSet() const {
    std::lock_guard lock(mutex_);
    return context_->set;
}

platform::Result<void> ASCRsaDecryptionKey::set(const platform::Bytes& exponent,
                                                const platform::Bytes& modulus) {
    if (exponent.size() != kKeySize || modulus.size() != kKeySize) {
        return invalidKey("RSA key of 256-byte exponent and modulus");
    }
    mbedtls_rsa_context key;
    mbedtls_rsa_init(&key, MBEDTLS_RSA_PKCS_V15, 0);
    mbedtls_mpi e;
    mbedtls_mpi_init(&e);
    bool made = mbedtls_mpi_lset(&e, kPublicExponent) == 0 &&
                mbedtls_rsa_import(&key, nullptr, nullptr, nullptr, nullptr, &e) == 0 &&
                mbedtls_rsa_import_raw(&key, modulus.data(), modulus.size(), nullptr, 0, nullptr, 0,
                                       exponent.data(), exponent.size(), nullptr, 0) == 0 &&
                mbedtls_rsa_complete(&key) == 0;
    mbedtls_mpi_free(&e);
    std::lock_guard lock(mutex_);
    if (!made) {
        mbedtls_rsa_free(&key);
        return invalidKey("RSA key of exponent and modulus");
    }
    if (!context_->adopt(key)) {
        return invalidKey("RSA key of exponent and modulus");
    }
    return {};
}

platform::Result<void> ASCRsaDecryptionKey::loadKeyFile(const std::filesystem::path& file) {
    auto bytes = readKeyFile(file);
    if (!bytes) {
        return bytes.error();
    }
    mbedtls_pk_context pk;
    mbedtls_pk_init(&pk);
    const bool parsed = parseKey(pk, *bytes) == 0 && mbedtls_pk_get_type(&pk) == MBEDTLS_PK_RSA;
    platform::secureZero(*bytes);
    bool adopted = false;
    if (parsed) {
        mbedtls_rsa_context key;
        mbedtls_rsa_init(&key, MBEDTLS_RSA_PKCS_V15, 0);
        std::lock_guard lock(mutex_);
        adopted = mbedtls_rsa_copy(&key, mbedtls_pk_rsa(pk)) == 0 && context_->adopt(key);
        if (!adopted) {
            mbedtls_rsa_free(&key);
        }
    }
    mbedtls_pk_free(&pk);
    if (!adopted) {
        return PREFIX_makeError(-9, "RSA key file %@ holds no 2048-bit RSA private key",
                                {file.string()});
    }
    return {};
}

// The reader seals a 48-byte message whose first 16 bytes are the session key with PKCS#1 v1.5
// (block type 2) under the driver's public key. In the 256-byte plaintext block that message
// starts at offset 208: 00 02, 205 non-zero padding bytes, 00. Reading 16 bytes at that fixed
// offset of a bare modular power would take whatever a wrong key or a forged block leaves
// there; the library's decryption checks the padding and the message length instead.
platform::Result<platform::Bytes>
ASCRsaDecryptionKey::decryptSessionKey(const platform::Bytes& rsaBlock) {
    std::lock_guard lock(mutex_);
    if (!context_->set) {
        return invalidKey("no RSA decryption key is set");
    }
    if (rsaBlock.size() != kKeySize || !context_->seeded) {
        return ASCSessionCrypto::invalidData();
    }
    std::array<uint8_t, kKeySize> message{};
    size_t length = 0;
    const int rc = mbedtls_rsa_pkcs1_decrypt(&context_->rsa, mbedtls_ctr_drbg_random,
                                             &context_->drbg, MBEDTLS_RSA_PRIVATE, &length,
                                             rsaBlock.data(), message.data(), message.size());
    platform::Result<platform::Bytes> result = ASCSessionCrypto::invalidData();
    if (rc == 0 && length == kSealedMessageSize) {
        result = platform::Bytes(message.begin(), message.begin() + kSessionKeySize);
    }
    platform::secureZero(message.data(), message.size());
    return result;
}

} // namespace payment
