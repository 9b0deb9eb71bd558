#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace payment {

// The driver's 2048-bit RSA private key, the one under whose public half the reader seals its
// session key. No key is built in: it comes from a key file named in the settings or from
// emvSetRSADecryptionKey. Decryption is blinded with a random number from a CTR-DRBG seeded
// from the system's entropy, and checks the PKCS#1 v1.5 padding. Key material is never logged
// and is wiped when replaced or dropped.
class ASCRsaDecryptionKey {
public:
    static constexpr size_t kKeySize = 256;
    // The message the reader seals: the 16-byte session key and 32 bytes the driver does not use.
    static constexpr size_t kSealedMessageSize = 48;
    static constexpr size_t kSessionKeySize = 16;

    ASCRsaDecryptionKey();
    ~ASCRsaDecryptionKey();
    ASCRsaDecryptionKey(const ASCRsaDecryptionKey&) = delete;
    ASCRsaDecryptionKey& operator=(const ASCRsaDecryptionKey&) = delete;

    // The private exponent and the modulus, 256 bytes each, most significant byte first. The
    // library's private operation needs the primes, which are recovered with the public
    // exponent 65537; other sizes, or a pair that does not give primes, leave the key as it was.
    platform::Result<void> set(const platform::Bytes& exponent, const platform::Bytes& modulus);
    // A PEM or DER RSA private key of 2048 bits, in a file that only its owner may read.
    platform::Result<void> loadKeyFile(const std::filesystem::path& file);
    bool isSet() const;

    // The session key sealed in the reader's 256-byte RSA block.
    platform::Result<platform::Bytes> decryptSessionKey(const platform::Bytes& rsaBlock);

private:
    struct Context;

    mutable std::mutex mutex_;
    std::unique_ptr<Context> context_;
};

} // namespace payment
