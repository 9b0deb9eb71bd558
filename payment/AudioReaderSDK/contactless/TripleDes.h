#pragma once

#include <cstddef>
#include <cstdint>

namespace payment {

// Two-key Triple-DES (K1 = key bytes 0-7, K2 = bytes 8-15, encrypt-decrypt-encrypt) in CBC mode
// from an all-zero IV, over `length` bytes (a multiple of 8). False when the cipher refuses.
bool tripleDesCbc(const uint8_t* key16, bool encrypt, const uint8_t* input, uint8_t* output,
                  size_t length);

// Bytes from a cryptographic random generator seeded from the system's entropy.
bool secureRandomBytes(uint8_t* output, size_t length);

} // namespace payment
