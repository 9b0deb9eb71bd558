/*
 * Exercises the RSA key that recovers a session key from a sealed block, using one shared test key
 * pair to seal the messages. The key is supplied either as raw exponent and modulus through set()
 * or from a PEM file through loadKeyFile(), and decryptSessionKey() fails until one of them has
 * succeeded. Refused key material is reported with code -9 and an undecryptable or misshapen block
 * with code -21. The file tests also cover the ownership, permission and link conditions a key
 * file has to meet.
 */
#include "payment/AudioReaderSDK/ASCRsaDecryptionKey.h"
#include "payment/AudioReaderSDK/tests/RsaTestKeyPair.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace payment {
namespace {

using platform::Bytes;
using test::RsaTestKeyPair;

const Bytes sessionKey = platform::bytesFromHex("00112233445566778899AABBCCDDEEFF");

// Puts the 16-byte session key first and fills the rest with 0x5A. The default 48 bytes is the one
// length accepted; other sizes produce blocks that decrypt properly but are still refused.
Bytes sealedMessage(size_t size = 48) {
    Bytes message = sessionKey;
    message.resize(size, 0x5A);
    return message;
}

TEST(ASCRsaDecryptionKey, UnsealsTheSessionKeyAsTheFirst16BytesOfThe48ByteMessage) {
    const auto& pair = RsaTestKeyPair::shared();
    ASCRsaDecryptionKey key;
    ASSERT_TRUE(key.set(pair.exponent(), pair.modulus()).ok());
    auto unsealed = key.decryptSessionKey(pair.seal(sealedMessage()));
    ASSERT_TRUE(unsealed.ok()) << unsealed.error().description;
    EXPECT_EQ(*unsealed, sessionKey);
}

TEST(ASCRsaDecryptionKey, BlocksThatAreNotA48BytePkcs1MessageUnderTheKeyAreInvalidData) {
    const auto& pair = RsaTestKeyPair::shared();
    ASCRsaDecryptionKey key;
    ASSERT_TRUE(key.set(pair.exponent(), pair.modulus()).ok());
    // This block is as long as a sealed one but was not made by sealing, so what it decrypts to
    // lacks the expected padding.
    Bytes forged(256, 0x00);
    forged[255] = 0x02;
    // Wrong message length, bad padding and a block one byte short of 256 all give the same code
    // and text, so a caller cannot tell from the error which check failed.
    for (const Bytes& block :
         {pair.seal(sealedMessage(47)), pair.seal(sealedMessage(16)), forged, Bytes(255, 1)}) {
        auto unsealed = key.decryptSessionKey(block);
        ASSERT_FALSE(unsealed.ok());
        EXPECT_EQ(unsealed.error().code, -21);
        EXPECT_EQ(unsealed.error().description, "Invalid data received");
    }
}

TEST(ASCRsaDecryptionKey, KeyMaterialOfTheWrongSizeIsRefusedAndTheKeyStays) {
    const auto& pair = RsaTestKeyPair::shared();
    ASCRsaDecryptionKey key;
    // Before any set() there is no key to fall back on, so even a correctly sealed message fails.
    EXPECT_FALSE(key.decryptSessionKey(pair.seal(sealedMessage())).ok()) << "no key built in";
    ASSERT_TRUE(key.set(pair.exponent(), pair.modulus()).ok());
    const Bytes shortModulus(pair.modulus().begin(), pair.modulus().begin() + 128);
    const Bytes mismatched(256, 0x77);
    // The refused pairs are a modulus cut to 128 bytes, an empty exponent, and 256 bytes of 0x77
    // that do not belong to the modulus. The last shows that the two parts are checked against
    // each other, not just measured.
    for (const auto& [exponent, modulus] :
         {std::pair{pair.exponent(), shortModulus}, std::pair{Bytes{}, pair.modulus()},
          std::pair{mismatched, pair.modulus()}}) {
        auto set = key.set(exponent, modulus);
        ASSERT_FALSE(set.ok());
        EXPECT_EQ(set.error().code, -9);
    }
    // Decrypting with the earlier key proves that the failed set() calls did not replace or clear
    // it.
    auto unsealed = key.decryptSessionKey(pair.seal(sealedMessage()));
    ASSERT_TRUE(unsealed.ok());
    EXPECT_EQ(*unsealed, sessionKey);
}

TEST(ASCRsaDecryptionKey, KeyFilesLoadOnlyWhenNoOneButTheirOwnerMayReadThem) {
    const auto& pair = RsaTestKeyPair::shared();
    platform::test::TempDir folder;
    const auto open = folder / "open.pem";
    // Mode 0644 lets group and others read the file, which is enough for refusal although the key
    // inside is good.
    pair.writePem(open, 0644);
    ASCRsaDecryptionKey key;
    auto refused = key.loadKeyFile(open);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().description.find("open to other users"), std::string::npos);
    EXPECT_FALSE(key.isSet());
    EXPECT_FALSE(key.loadKeyFile(folder / "missing.pem").ok());

    // Giving a file to another user needs root, so this part runs only then. Mode 0600 rules out
    // the permission check as the cause, leaving the owner as the reason for refusal.
    if (geteuid() == 0) {
        const auto others = folder / "others.pem";
        pair.writePem(others, 0600);
        ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
        auto foreign = key.loadKeyFile(others);
        ASSERT_FALSE(foreign.ok()) << "a key another user owns could be swapped by them";
        EXPECT_NE(foreign.error().description.find("belongs to another user"), std::string::npos);
        EXPECT_FALSE(key.isSet());
    }

    const auto own = folder / "own.pem";
    pair.writePem(own, 0600);
    ASSERT_TRUE(key.loadKeyFile(own).ok());
    auto unsealed = key.decryptSessionKey(pair.seal(sealedMessage()));
    ASSERT_TRUE(unsealed.ok());
    EXPECT_EQ(*unsealed, sessionKey);
}

// A link is never followed: whoever may change it could swap it for another user's key between
// the owner check and the read.
TEST(ASCRsaDecryptionKey, AKeyFileReachedThroughALinkIsRefused) {
    const auto& pair = RsaTestKeyPair::shared();
    platform::test::TempDir folder;
    const auto own = folder / "own.pem";
    // The target would load if named directly, being owned by this user with mode 0600, so the
    // link alone causes the refusal.
    pair.writePem(own, 0600);
    const auto link = folder / "link.pem";
    std::filesystem::create_symlink(own, link);
    ASCRsaDecryptionKey key;
    auto refused = key.loadKeyFile(link);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, -9);
    EXPECT_NE(refused.error().description.find("cannot be read"), std::string::npos);
    EXPECT_FALSE(key.isSet());
}

} // namespace
} // namespace payment
