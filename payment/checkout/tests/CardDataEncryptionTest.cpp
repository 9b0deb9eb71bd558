/*
 * Checks card-text encryption by opening the result again with the private half of a test key. The
 * helpers undo the line breaks and the Base64, so the tests can look at the layout of the text and
 * at the RSA block separately. Further tests cover refused keys and texts, including what reaches
 * the log, and call the key set-up and line-breaking steps directly.
 */
#include "payment/checkout/ZUDCardDataEncryption.h"
#include "payment/checkout/tests/GatewayTestKey.h"
#include "payment/model/tests/CapturedLog.h"
#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace payment;
using payment::test::GatewayTestKey;

namespace {

constexpr const char* kCardDetail = "4111111111111111=2512;737;Jane Doe";

// The text after the last break is always added, even when empty. A break at the very end would
// therefore show up as one extra empty line in the counts below.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Text that is not valid Base64 gives an empty block, which the callers' size or decryption checks
// then report.
platform::Bytes blockOf(const std::string& sealed) {
    std::string joined;
    for (const auto& line : linesOf(sealed)) {
        joined += line;
    }
    return platform::base64Decode(joined).value_or(platform::Bytes());
}

} // namespace

TEST(CardDataEncryptionTest, TheTextComesBackUnderTheGatewaysPrivateKeyInLinesOf64) {
    const auto& key = GatewayTestKey::rsa(2048);
    const auto sealed = ZUDCardDataEncryption::encryptString(kCardDetail, key.publicPem());
    ASSERT_TRUE(sealed);
    // 256 bytes make 86 groups of four, or 344 characters: five lines of 64 and one of 24. Five
    // breaks of two characters bring that to 354.
    EXPECT_EQ(sealed->size(), 354u);
    const auto lines = linesOf(*sealed);
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].size(), 64u) << i;
    }
    EXPECT_EQ(lines[5].size(), 24u);
    EXPECT_EQ(lines[5].substr(22), "==") << "256 bytes end in two pad characters";
    EXPECT_EQ(sealed->find_first_of("\r\n", 352), std::string::npos) << "no break at the end";

    const auto block = blockOf(*sealed);
    ASSERT_EQ(block.size(), 256u);
    EXPECT_EQ(key.decrypt(block), kCardDetail);
}

TEST(CardDataEncryptionTest, AKeyInDerFormServesAsWellAsPem) {
    const auto& key = GatewayTestKey::rsa(2048);
    const auto sealed = ZUDCardDataEncryption::encryptString(kCardDetail, key.publicDer());
    ASSERT_TRUE(sealed);
    EXPECT_EQ(key.decrypt(blockOf(*sealed)), kCardDetail);
}

TEST(CardDataEncryptionTest, ALongerKeyGetsAWholeCiphertextAndNothingElseIsEncoded) {
    const auto& key = GatewayTestKey::rsa(3072);
    const auto sealed = ZUDCardDataEncryption::encryptString(kCardDetail, key.publicPem());
    ASSERT_TRUE(sealed);
    const auto lines = linesOf(*sealed);
    // 512 characters fill eight lines of 64 exactly, so this also shows that a full last line gets
    // no break after it.
    ASSERT_EQ(lines.size(), 8u) << "384 bytes are 512 characters";
    EXPECT_EQ(lines.back().size(), 64u);
    const auto block = blockOf(*sealed);
    ASSERT_EQ(block.size(), 384u);
    EXPECT_EQ(key.decrypt(block), kCardDetail);
}

TEST(CardDataEncryptionTest, TheLongestTextAKeyCarriesIsItsLengthLessEleven) {
    const auto& key = GatewayTestKey::rsa(2048);
    // PKCS #1 v1.5 padding takes at least 11 bytes of the block: 256 - 11 = 245, so 246 characters
    // must be refused.
    const std::string longest(245, '7');
    const auto sealed = ZUDCardDataEncryption::encryptString(longest, key.publicPem());
    ASSERT_TRUE(sealed);
    EXPECT_EQ(key.decrypt(blockOf(*sealed)), longest);
    EXPECT_EQ(ZUDCardDataEncryption::encryptString(std::string(246, '7'), key.publicPem()),
              std::nullopt);
}

// The key is a function so that it is made when the test runs, not while the suite is being
// registered. A text of none stands for a missing one, which is not the same as an empty one.
struct RefusedCase {
    const char* name;
    std::function<std::string()> key;
    std::optional<std::string> text;
};

class RefusedEncryptionTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedEncryptionTest, GivesNoneAndLogsNeitherTheTextNorTheKey) {
    const auto& param = GetParam();
    payment::testing::CapturedLog log;
    const std::string key = param.key();
    EXPECT_EQ(ZUDCardDataEncryption::encryptString(param.text, key), std::nullopt);
    for (const auto& line : payment::testing::CapturedLog::lines()) {
        EXPECT_EQ(line.find("4111111111111111"), std::string::npos) << line;
        EXPECT_EQ(line.find("BEGIN"), std::string::npos) << line;
        // 27 characters are the PEM header line with its newline, so the search is for the start
        // of the key's own Base64. The empty key is tested first because substr(27) would throw on
        // it.
        EXPECT_TRUE(key.empty() || line.find(key.substr(27, 40)) == std::string::npos) << line;
    }
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedEncryptionTest,
    ::testing::Values(
        RefusedCase{"EmptyKey", [] { return std::string(); }, kCardDetail},
        RefusedCase{"NoText", [] { return GatewayTestKey::rsa(2048).publicPem(); }, std::nullopt},
        RefusedCase{"NotAKey",
                    [] {
                        // The PEM frame and its Base64 are well formed here; only the content is
                        // not a key.
                        return std::string("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC "
                                           "KEY-----\n");
                    },
                    kCardDetail},
        RefusedCase{"EllipticCurveKey", [] { return GatewayTestKey::ellipticCurve().publicPem(); },
                    kCardDetail},
        RefusedCase{"KeyOf1024Bits", [] { return GatewayTestKey::rsa(1024).publicPem(); },
                    kCardDetail},
        RefusedCase{"TextTooLong", [] { return GatewayTestKey::rsa(2048).publicPem(); },
                    std::string(246, '4')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardDataEncryptionTest, KeySetUpReportsWhyAKeyIsRefused) {
    ZUDCardDataEncryption::Contexts good;
    EXPECT_EQ(ZUDCardDataEncryption::initializePolarSSLwithKeyString(
                  GatewayTestKey::rsa(2048).publicPem(), good),
              0);
    // The length is in bytes: 2048 bits are 256.
    EXPECT_EQ(mbedtls_rsa_get_len(&good.rsa), 256u);
    ZUDCardDataEncryption::Contexts curve;
    EXPECT_EQ(ZUDCardDataEncryption::initializePolarSSLwithKeyString(
                  GatewayTestKey::ellipticCurve().publicPem(), curve),
              MBEDTLS_ERR_PK_TYPE_MISMATCH);
    ZUDCardDataEncryption::Contexts small;
    EXPECT_EQ(ZUDCardDataEncryption::initializePolarSSLwithKeyString(
                  GatewayTestKey::rsa(1024).publicPem(), small),
              MBEDTLS_ERR_PK_INVALID_PUBKEY);
}

TEST(CardDataEncryptionTest, LineBreaksFallOnlyBetweenFullLines) {
    EXPECT_EQ(ZUDCardDataEncryption::base64WithLineBreaks({}), "");
    EXPECT_EQ(ZUDCardDataEncryption::base64WithLineBreaks(platform::Bytes(48, 0xFF)),
              std::string(64, '/'));
    // The 49th byte opens a second line. Its top six bits give "/", the other two, filled up with
    // zeros, give "w", and two pad characters complete the group.
    EXPECT_EQ(ZUDCardDataEncryption::base64WithLineBreaks(platform::Bytes(49, 0xFF)),
              std::string(64, '/') + "\r\n/w==");
}
