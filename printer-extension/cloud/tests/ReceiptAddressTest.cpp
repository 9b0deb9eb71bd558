/*
 * Checks how a receipt's address is made: an id from retailer, device and digits, its SHA-1
 * digest, and the AES-256 encryption of all three parts into the address's content. The tests undo
 * these steps with their own percent decoding and mbedTLS decryption, so the result is not
 * compared with the code that made it.
 */
#include "platform/foundation/Base64.h"
#include "platform/foundation/tests/ScopedEnvironment.h"
#include "printer-extension/cloud/Identification.h"
#include "printer-extension/cloud/SMCSAllReceipts.h"
#include "printer-extension/cloud/tests/CloudFixture.h"

#include <mbedtls/aes.h>

#include <regex>

namespace {

std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign, so "%3D" becomes "=", while a
        // percent sign too near the end is copied as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string decrypt(const platform::Bytes& cipher) {
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    mbedtls_aes_setkey_dec(&aes, reinterpret_cast<const unsigned char*>(testReceiptKey), 256);
    // mbedtls_aes_crypt_cbc changes the IV it is given, so it works on a copy.
    unsigned char iv[16];
    std::copy(testReceiptIV, testReceiptIV + 16, iv);
    platform::Bytes plain(cipher.size());
    mbedtls_aes_crypt_cbc(&aes, MBEDTLS_AES_DECRYPT, cipher.size(), iv, cipher.data(),
                          plain.data());
    mbedtls_aes_free(&aes);
    // The last byte tells how many padding bytes to drop: 15 bytes of text end in a single 1, and
    // 16 bytes are followed by a whole block of 16s. The cipher must therefore not be empty.
    plain.resize(plain.size() - plain.back());
    return platform::textOf(plain);
}

} // namespace

using ReceiptAddressTest = CloudFixture;

TEST_F(ReceiptAddressTest, TheAddressDecryptsToRetailerDeviceAndTheReceiptDigest) {
    registerDevice();
    std::string receiptId = SMCSAllReceipts::generateReceiptId();
    EXPECT_TRUE(std::regex_match(receiptId, std::regex("R100D200[0-9]{17}"))) << receiptId;
    auto address = SMCSAllReceipts::generateReceiptUrl(receiptId);
    ASSERT_TRUE(address);
    const std::string prefix = "https://receipts.cloud.test?content=";
    ASSERT_EQ(address->rfind(prefix, 0), 0u);
    std::string content = address->substr(prefix.size());
    EXPECT_EQ(content.find_first_of("+/="), std::string::npos) << "Base64 left unescaped";
    auto cipher = platform::base64Decode(percentDecode(content));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(decrypt(*cipher), "R100:D200:" + SMCSAllReceipts::sha1WithString(receiptId));
    // With a fixed key and IV the same id gives the same address again.
    EXPECT_EQ(SMCSAllReceipts::generateReceiptUrl(receiptId), address);
}

TEST_F(ReceiptAddressTest, DigestAndCipherFollowTheirStandards) {
    EXPECT_EQ(SMCSAllReceipts::sha1WithString("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    for (size_t length : {0u, 1u, 15u, 16u, 17u}) {
        auto cipher = SMCSAllReceipts::aes256EncryptData(platform::Bytes(length, 'a'));
        ASSERT_TRUE(cipher);
        // Padding adds at least one byte, so 0, 1 and 15 bytes give 16, while 16 and 17 give 32.
        EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16);
        EXPECT_EQ(decrypt(*cipher), std::string(length, 'a'));
    }
}

TEST_F(ReceiptAddressTest, AKeyOfTheWrongLengthMakesNoAddress) {
    registerDevice();
    settings.receiptKey = "short";
    CloudServicesSettings::setCurrent(settings);
    EXPECT_FALSE(SMCSAllReceipts::aes256EncryptData({1, 2, 3}));
    EXPECT_FALSE(SMCSAllReceipts::generateReceiptUrl("R100D20020261214120000000"));
}

TEST_F(ReceiptAddressTest, TheReceiptIdKeepsAsciiDigitsUnderAnyLocale) {
    registerDevice();
    std::string receiptId;
    {
        platform::test::ScopedEnvironment arabic{{"LC_ALL", "ar_EG.UTF-8"}};
        // An empty name takes the locale from the environment, so LC_ALL has to be set before this
        // call.
        std::setlocale(LC_ALL, "");
        receiptId = SMCSAllReceipts::generateReceiptId();
        // The locale belongs to the whole process, so it is put back before the match and the
        // tests that follow.
        std::setlocale(LC_ALL, "C");
    }
    EXPECT_TRUE(std::regex_match(receiptId, std::regex("R100D200[0-9]{17}"))) << receiptId;
}
