/*
 * Wraps mbedTLS for the contactless authentication code: a CBC pass under a 16-byte key, and
 * random bytes. Both functions set up their contexts, run and free them within one call, so no
 * state passes between calls.
 */
#include "payment/AudioReaderSDK/contactless/TripleDes.h"

#include "platform/foundation/SecureZero.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/des.h>
#include <mbedtls/entropy.h>

#include <array>

namespace payment {

bool tripleDesCbc(const uint8_t* key16, bool encrypt, const uint8_t* input, uint8_t* output,
                  size_t length) {
    // A length of 12 is refused before any context exists; 0 passes this check.
    if (length % 8 != 0) {
        return false;
    }
    mbedtls_des3_context context;
    mbedtls_des3_init(&context);
    std::array<uint8_t, 16> key{};
    std::copy(key16, key16 + key.size(), key.begin());
    int keyed = encrypt ? mbedtls_des3_set2key_enc(&context, key.data())
                        : mbedtls_des3_set2key_dec(&context, key.data());
    // The cipher updates the IV in place, so a fresh one per call keeps calls independent.
    std::array<uint8_t, 8> iv{};
    // A key setup error skips the cipher but still reaches the cleanup below.
    int result =
        keyed == 0
            ? mbedtls_des3_crypt_cbc(&context, encrypt ? MBEDTLS_DES_ENCRYPT : MBEDTLS_DES_DECRYPT,
                                     length, iv.data(), input, output)
            : keyed;
    mbedtls_des3_free(&context);
    platform::secureZero(key.data(), key.size());
    return result == 0;
}

bool secureRandomBytes(uint8_t* output, size_t length) {
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context generator;
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&generator);
    static const unsigned char personalisation[] = "contactless challenge";
    // The length leaves out the terminating null, giving 21 bytes.
    int result = mbedtls_ctr_drbg_seed(&generator, mbedtls_entropy_func, &entropy, personalisation,
                                       sizeof personalisation - 1);
    if (result == 0) {
        result = mbedtls_ctr_drbg_random(&generator, output, length);
    }
    mbedtls_ctr_drbg_free(&generator);
    mbedtls_entropy_free(&entropy);
    return result == 0;
}

} // namespace payment
