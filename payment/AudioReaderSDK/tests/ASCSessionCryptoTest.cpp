/*
 * Pins down the message format used inside a session and the AES step that protects it. A request
 * is a four-byte header, the data and a two-byte CRC, zero-padded to whole 16-byte blocks when it
 * is going to be encrypted. checkReply() undoes the same layout on a decrypted reply and returns
 * header and data without CRC and padding. Building, encrypting and checking are separate calls,
 * so each is tested on its own with plain bytes.
 */
#include "payment/AudioReaderSDK/ASCSessionCrypto.h"
#include "payment/AudioReaderSDK/ASCCrc.h"
#include "payment/AudioReaderSDK/ASCError.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// Here expected is the hex of the request still in plaintext: the encrypted flag makes
// buildRequest() pad, not encrypt.
struct RequestCase {
    int cid;
    Bytes data;
    bool encrypted;
    const char* expected;
};

TEST(ASCSessionCrypto, RequestsCarryHeaderDataAndCrcAndEncryptedOnesArePaddedTo16) {
    const RequestCase cases[] = {
        {1,
         {},
         true,
         "01000000"
         "76B4"
         "00000000000000000000"},
        {3,
         {},
         false,
         "03000000"
         "9BDC"},
    };
    for (const auto& c : cases) {
        auto request = ASCSessionCrypto::buildRequest(c.cid, c.data, c.encrypted);
        ASSERT_TRUE(request.ok());
        EXPECT_EQ(*request, bytesFromHex(c.expected)) << c.expected;
    }
    // With 11 data bytes the request is 4 + 11 + 2 = 17 bytes, one over a block, so it grows to 32
    // with 15 zero bytes at the end. The CRC covers the first 15 bytes, header and data, and is
    // stored high byte first.
    Bytes data(11, 0xAB);
    auto request = ASCSessionCrypto::buildRequest(0x20, data, true);
    ASSERT_TRUE(request.ok());
    ASSERT_EQ(request->size(), 32u);
    EXPECT_EQ(Bytes(request->begin(), request->begin() + 4), bytesFromHex("2000000B"));
    const uint16_t crc = PREFIX_crc16ccit(request->data(), 15, 0);
    EXPECT_EQ((*request)[15], crc >> 8);
    EXPECT_EQ((*request)[16], crc & 0xFF);
    EXPECT_EQ(Bytes(request->begin() + 17, request->end()), Bytes(15, 0x00));
}

TEST(ASCSessionCrypto, DataThatWouldOverrunTheReadersRequestBufferIsRefused) {
    struct Bound {
        size_t dataSize;
        bool encrypted;
        size_t sentSize;
    };
    // Header and CRC add 6 bytes. Encrypted, 506 gives exactly 512, while 507 gives 513 and would
    // pad to 528. Unpadded, 512 gives 518 and 513 is one too many. A sentSize of 0 marks a
    // refusal.
    const Bound bounds[] = {{506, true, 512}, {507, true, 0}, {512, false, 518}, {513, false, 0}};
    for (const auto& bound : bounds) {
        auto request = ASCSessionCrypto::buildRequest(1, Bytes(bound.dataSize, 1), bound.encrypted);
        if (bound.sentSize == 0) {
            ASSERT_FALSE(request.ok()) << bound.dataSize;
            EXPECT_EQ(request.error().code, -9);
            EXPECT_EQ(request.error().description, "Invalid argument: data");
        } else {
            ASSERT_TRUE(request.ok()) << bound.dataSize;
            EXPECT_EQ(request->size(), bound.sentSize);
        }
    }
}

TEST(ASCSessionCrypto, AesCbcWithZeroIvMatchesTheStandardsBlocksAndPadsShortKeys) {
    const Bytes plain = bytesFromHex("00112233445566778899AABBCCDDEEFF");
    struct KeyCase {
        const char* key;
        const char* cipher;
    };
    // With a zero IV the first CBC block equals the plain block cipher's output, so single-block
    // AES-128 and AES-256 test vectors apply directly.
    const KeyCase keys[] = {
        {"000102030405060708090A0B0C0D0E0F", "69C4E0D86A7B0430D8CDB78070B4C55A"},
        {"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
         "8EA2B7CA516745BFEAFC49904B496089"},
    };
    for (const auto& k : keys) {
        auto sealed = ASCSessionCrypto::aesCryptMessage(plain, true, bytesFromHex(k.key));
        ASSERT_TRUE(sealed.has_value());
        EXPECT_EQ(*sealed, bytesFromHex(k.cipher));
        EXPECT_EQ(ASCSessionCrypto::aesCryptMessage(*sealed, false, bytesFromHex(k.key)), plain);
    }
    // Two equal plaintext blocks must encrypt differently; equal output would mean each block was
    // encrypted independently.
    const Bytes twoBlocks = bytesFromHex("00112233445566778899AABBCCDDEEFF"
                                         "00112233445566778899AABBCCDDEEFF");
    auto chained = ASCSessionCrypto::aesCryptMessage(twoBlocks, true, Bytes(16, 0x07));
    ASSERT_TRUE(chained.has_value());
    EXPECT_NE(Bytes(chained->begin(), chained->begin() + 16),
              Bytes(chained->begin() + 16, chained->end()))
        << "blocks are chained";
    // A 5-byte key has to act exactly like the same key filled with zeros to 16 bytes.
    Bytes shortKey = bytesFromHex("0102030405");
    Bytes padded = shortKey;
    padded.resize(16, 0);
    EXPECT_EQ(ASCSessionCrypto::aesCryptMessage(plain, true, shortKey),
              ASCSessionCrypto::aesCryptMessage(plain, true, padded));
    // CBC without padding needs whole blocks, so 15 bytes are refused, as is a 33-byte key, one
    // longer than AES allows.
    EXPECT_FALSE(ASCSessionCrypto::aesCryptMessage(Bytes(15), true, padded).has_value());
    EXPECT_FALSE(ASCSessionCrypto::aesCryptMessage(plain, true, Bytes(33, 1)).has_value());
}

TEST(ASCSessionCrypto, ARepliesLengthAndCrcAreCheckedBeforeItIsRead) {
    struct ReplyCase {
        const char* plaintext;
        const char* expected;
        const char* error;
    };
    // The third case announces 0x000B = 11 data bytes, which needs 4 + 11 + 2 = 17 bytes where 16
    // are present. It must fail on length, before a CRC is looked for past the end; the 3-byte and
    // empty replies cannot even hold a header.
    const ReplyCase cases[] = {
        {"03000000"
         "9BDC"
         "00000000000000000000",
         "03000000", nullptr},
        {"03000000"
         "9BDD"
         "00000000000000000000",
         nullptr, "Invalid data checksum"},
        {"0300000B"
         "9BDC"
         "00000000000000000000",
         nullptr, "Invalid data received"},
        {"030000", nullptr, "Invalid data received"},
        {"", nullptr, "Invalid data received"},
    };
    for (const auto& c : cases) {
        auto reply = ASCSessionCrypto::checkReply(bytesFromHex(c.plaintext));
        if (c.error == nullptr) {
            ASSERT_TRUE(reply.ok()) << c.plaintext;
            EXPECT_EQ(*reply, bytesFromHex(c.expected));
        } else {
            ASSERT_FALSE(reply.ok()) << c.plaintext;
            EXPECT_EQ(reply.error().domain, kASCErrorDomain);
            EXPECT_EQ(reply.error().code, -21);
            EXPECT_EQ(reply.error().description, c.error);
        }
    }
}

} // namespace
} // namespace payment
