/*
 * Checks the cipher against a fixed vector in both directions, and that two random challenges
 * differ. The second argument of tripleDesCbc chooses the direction: true encrypts, false
 * decrypts.
 */
#include "payment/AudioReaderSDK/contactless/TripleDes.h"

#include <gtest/gtest.h>

#include <array>

namespace payment {
namespace {

// Two-key EDE in CBC from a zero IV, checked against an independent implementation.
TEST(TripleDesTest, TwoKeyCbcFromAZeroIv) {
    const std::array<uint8_t, 16> key{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                      0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    const std::array<uint8_t, 16> plain{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const std::array<uint8_t, 16> expected{0x31, 0xA7, 0x36, 0x4C, 0xAC, 0x91, 0xCA, 0x39,
                                           0xB7, 0x2A, 0x82, 0x94, 0x49, 0xFF, 0xEE, 0x5A};
    std::array<uint8_t, 16> encrypted{};
    ASSERT_TRUE(tripleDesCbc(key.data(), true, plain.data(), encrypted.data(), 16));
    EXPECT_EQ(encrypted, expected);
    std::array<uint8_t, 16> decrypted{};
    // Decrypting the output of the first call must lead back to the plain text under the same key.
    ASSERT_TRUE(tripleDesCbc(key.data(), false, encrypted.data(), decrypted.data(), 16));
    EXPECT_EQ(decrypted, plain);
    // Twelve bytes are not a whole number of 8-byte DES blocks, so the call refuses them.
    EXPECT_FALSE(tripleDesCbc(key.data(), true, plain.data(), encrypted.data(), 12));
}

TEST(TripleDesTest, ChallengesDoNotRepeat) {
    std::array<uint8_t, 8> first{};
    std::array<uint8_t, 8> second{};
    ASSERT_TRUE(secureRandomBytes(first.data(), first.size()));
    ASSERT_TRUE(secureRandomBytes(second.data(), second.size()));
    // Two independent 8-byte values match by chance once in 2^64 draws, so a failure points to a
    // repeating source.
    EXPECT_NE(first, second);
}

} // namespace
} // namespace payment
