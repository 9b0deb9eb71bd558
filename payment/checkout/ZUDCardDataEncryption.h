#pragma once

#include "platform/foundation/Bytes.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/rsa.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace payment {

// Seals card details for the transaction gateway with the gateway's RSA public key
// (RSAES-PKCS1-v1_5), as Base64 text. Runs on the caller's queue; each call has contexts of its
// own, so calls never share state.
class ZUDCardDataEncryption {
public:
    // Shorter keys are refused: their ciphertext is too weak to carry card numbers.
    static constexpr size_t kMinimumKeyBits = 2048;
    static constexpr size_t kBase64LineLength = 64;

    // The contexts of one encryption, freed when it goes out of scope.
    struct Contexts {
        mbedtls_rsa_context rsa;
        mbedtls_entropy_context entropy;
        mbedtls_ctr_drbg_context random;

        Contexts();
        ~Contexts();
        Contexts(const Contexts&) = delete;
        Contexts& operator=(const Contexts&) = delete;
    };

    // Seeds the random generator and loads the public key (PEM or DER) into the RSA context;
    // 0 on success, else an mbed TLS error code (a key that is not RSA or is shorter than
    // kMinimumKeyBits is refused).
    static int initializePolarSSLwithKeyString(std::string_view key, Contexts& contexts);

    // The text's UTF-8 bytes encrypted under the key, in Base64 lines of 64 characters joined by
    // CR LF; none for no text, an empty or unusable key, or a text too long for the key.
    static std::optional<std::string> encryptString(const std::optional<std::string>& text,
                                                    std::string_view key);

    // Standard Base64 with CR LF after every 64 characters and none at the end.
    static std::string base64WithLineBreaks(const platform::Bytes& bytes);
};

} // namespace payment
