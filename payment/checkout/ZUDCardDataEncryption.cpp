/*
 * Encrypts a short text with an RSA public key and returns the result as base64 broken into lines.
 * encryptString seeds a random generator, loads and checks the key, encrypts into one key-sized
 * block and encodes that block. The mbedTLS state lives in a Contexts object whose destructor
 * frees it on every way out. A failed step gives no value and logs the step with its status code.
 */
#include "payment/checkout/ZUDCardDataEncryption.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SecureZero.h"

#include <mbedtls/pk.h>

#include <cstdio>

namespace payment {

namespace {

// Eleven bytes that set this generator apart from the process's other ones.
constexpr char kPersonalisation[] = "card-crypto";
// The array holds twelve bytes with its terminating zero, which is not passed to the generator;
// hence the minus one here and at the seeding.
static_assert(sizeof kPersonalisation - 1 == 11);

constexpr std::string_view kPemBegin = "-----BEGIN ";

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The parser reads PEM only from a buffer whose last byte is the terminating zero, and DER only
// from the exact bytes.
int parsePublicKey(mbedtls_pk_context& pk, std::string_view key) {
    // The marker may stand anywhere in the key, so text ahead of it does not turn a PEM key into
    // DER.
    if (key.find(kPemBegin) == std::string_view::npos) {
        return mbedtls_pk_parse_public_key(&pk, bytesOf(key), key.size());
    }
    const std::string terminated(key);
    return mbedtls_pk_parse_public_key(&pk, bytesOf(terminated), terminated.size() + 1);
}

int loadRsaPublicKey(mbedtls_rsa_context& rsa, std::string_view key) {
    mbedtls_pk_context pk;
    mbedtls_pk_init(&pk);
    // Failures are carried in status instead of returning early, so the parsed key is freed in
    // every case. The type is tested before mbedtls_pk_rsa, whose result is only meaningful for an
    // RSA key.
    int status = parsePublicKey(pk, key);
    if (status == 0 && mbedtls_pk_get_type(&pk) != MBEDTLS_PK_RSA) {
        status = MBEDTLS_ERR_PK_TYPE_MISMATCH;
    }
    if (status == 0 && mbedtls_pk_get_bitlen(&pk) < ZUDCardDataEncryption::kMinimumKeyBits) {
        status = MBEDTLS_ERR_PK_INVALID_PUBKEY;
    }
    if (status == 0) {
        status = mbedtls_rsa_copy(&rsa, mbedtls_pk_rsa(pk));
    }
    mbedtls_pk_free(&pk);
    if (status == 0) {
        // The copy brings the parsed key's padding along; the gateway expects v1.5.
        mbedtls_rsa_set_padding(&rsa, MBEDTLS_RSA_PKCS_V15, 0);
    }
    return status;
}

void logFailure(const char* step, int status) {
    char code[16];
    // The library's codes are negative, so the sign is turned for printing and put back as text:
    // -16 is logged as -0x0010.
    std::snprintf(code, sizeof code, "-0x%04X", static_cast<unsigned>(-status));
    platform::log(std::string("ZUDCardDataEncryption: ") + step + " failed (" + code + ")");
}

} // namespace

// Initialises all three before any step can fail, so the destructor may free them even if seeding
// never happened.
ZUDCardDataEncryption::Contexts::Contexts() {
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&random);
    mbedtls_rsa_init(&rsa, MBEDTLS_RSA_PKCS_V15, 0);
}

ZUDCardDataEncryption::Contexts::~Contexts() {
    mbedtls_rsa_free(&rsa);
    mbedtls_ctr_drbg_free(&random);
    mbedtls_entropy_free(&entropy);
}

int ZUDCardDataEncryption::initializePolarSSLwithKeyString(std::string_view key,
                                                           Contexts& contexts) {
    if (key.empty()) {
        return MBEDTLS_ERR_PK_BAD_INPUT_DATA;
    }
    // The generator keeps a pointer to the entropy source for later reseeding, so both must live
    // equally long.
    const int status =
        mbedtls_ctr_drbg_seed(&contexts.random, mbedtls_entropy_func, &contexts.entropy,
                              bytesOf(kPersonalisation), sizeof kPersonalisation - 1);
    if (status != 0) {
        return status;
    }
    return loadRsaPublicKey(contexts.rsa, key);
}

std::optional<std::string>
ZUDCardDataEncryption::encryptString(const std::optional<std::string>& text, std::string_view key) {
    if (!text || key.empty()) {
        return std::nullopt;
    }
    Contexts contexts;
    int status = initializePolarSSLwithKeyString(key, contexts);
    if (status != 0) {
        logFailure("key set-up", status);
        return std::nullopt;
    }
    // Sized from the key: a longer modulus must fit, a shorter one is refused above.
    platform::Bytes block(mbedtls_rsa_get_len(&contexts.rsa));
    // The padding takes at least 11 bytes of the block: a 2048-bit key gives 256 bytes and room
    // for 245 of text. Longer text fails here and yields no value.
    status =
        mbedtls_rsa_pkcs1_encrypt(&contexts.rsa, mbedtls_ctr_drbg_random, &contexts.random,
                                  MBEDTLS_RSA_PUBLIC, text->size(), bytesOf(*text), block.data());
    std::optional<std::string> sealed;
    if (status == 0) {
        sealed = base64WithLineBreaks(block);
    } else {
        logFailure("encryption", status);
    }
    // A failed public operation leaves the padded plain text in the block.
    platform::secureZero(block);
    return sealed;
}

std::string ZUDCardDataEncryption::base64WithLineBreaks(const platform::Bytes& bytes) {
    const std::string plain = platform::base64Encode(bytes);
    std::string lines;
    lines.reserve(plain.size() + plain.size() / kBase64LineLength * 2);
    for (size_t start = 0; start < plain.size(); start += kBase64LineLength) {
        // Breaks go before each line but the first, so the text does not end in one, and empty
        // input gives an empty string.
        if (start > 0) {
            lines += "\r\n";
        }
        lines.append(plain, start, kBase64LineLength);
    }
    return lines;
}

} // namespace payment
