/*
 * Checks the tag-length-value codec: decoding bytes into elements, encoding elements back,
 * searching a decoded list and printing an element. The decoder works on all of its input or
 * fails, while the searches take a plain vector and report an absent tag by an empty result or 0.
 * Decoding is stricter than encoding, so not everything that can be encoded can be read back.
 */
#include "payment/AudioReaderSDK/EMVTLV.h"

#include "platform/foundation/Bytes.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

Bytes repeated(uint8_t byte, size_t count) {
    return Bytes(count, byte);
}

// `head` is taken by value, so the caller's bytes stay as they were while the copy grows and is
// returned.
Bytes joined(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(EMVTLVTest, DecodesOneAndTwoByteTagsInEachLengthForm) {
    struct Case {
        const char* name;
        Bytes encoded;
        std::vector<EMVTLV> expected;
    };
    // Tags whose first byte ends in five set bits, such as 9F, DF and 5F, take one more byte; 57,
    // 5A, 70 and C1 stand alone. A length byte of 0x81 or above says how many length bytes follow:
    // 82 10 00 is 4096, and 83 00 00 02 is 2, since the limit is on the value and not on the
    // number of length bytes.
    const Case cases[] = {
        {"two-byte tag, then an empty value",
         bytesFromHex("9F 02 06 00 00 00 00 10 00 5A 00"),
         {{0x9F02, bytesFromHex("00 00 00 00 10 00")}, {0x5A, {}}}},
        {"0x81 length",
         bytesFromHex("57 81 05 01 02 03 04 05"),
         {{0x57, bytesFromHex("01 02 03 04 05")}}},
        {"0x82 length at the limit",
         joined(bytesFromHex("DF 10 82 10 00"), repeated(7, 4096)),
         {{0xDF10, repeated(7, 4096)}}},
        {"long form with leading zero bytes",
         bytesFromHex("C1 83 00 00 02 AA BB"),
         {{0xC1, bytesFromHex("AA BB")}}},
        {"a third tag byte is read as the length",
         bytesFromHex("9F 81 01 05"),
         {{0x9F81, bytesFromHex("05")}}},
        {"constructed tag kept whole",
         bytesFromHex("70 03 5F 20 00"),
         {{0x70, bytesFromHex("5F 20 00")}}},
    };
    for (const auto& c : cases) {
        auto decoded = EMVTLV::decodeTags(c.encoded);
        ASSERT_TRUE(decoded.ok()) << c.name;
        EXPECT_EQ(*decoded, c.expected) << c.name;
    }
}

TEST(EMVTLVTest, RefusesBrokenInputAsAWhole) {
    // One bad element spoils the whole input: 5A 01 11 is fine, but the 82 10 01 after it means
    // 4097, one over the limit. Eight FF bytes would overflow a careless sum, and 82 10 00
    // promises 4096 bytes where one is left.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"4097 after a valid element", bytesFromHex("5A 01 11 9F 02 82 10 01")},
        {"value cut short", bytesFromHex("9F 02 05 01 02")},
        {"second tag byte missing", bytesFromHex("5A 00 9F")},
        {"length missing", bytesFromHex("5A")},
        {"long-form length bytes missing", bytesFromHex("57 82 01")},
        {"huge length in many bytes", bytesFromHex("57 88 FF FF FF FF FF FF FF FF")},
        {"length fits the limit, not the data", bytesFromHex("57 82 10 00 01")},
    };
    for (const auto& [name, encoded] : cases) {
        auto decoded = EMVTLV::decodeTags(encoded);
        ASSERT_FALSE(decoded.ok()) << name;
        // Every failure gives the same code. Empty input is one of them, although encoding no tags
        // yields empty bytes, so an empty list does not survive a round trip.
        EXPECT_EQ(decoded.error().code, -21) << name;
    }
}

TEST(EMVTLVTest, EncodesTagsAndLengthsInTheirForms) {
    // The shortest length form is used: 127 is 7F, 200 is 81 C8, 256 is 82 01 00 and 65536 is 83
    // 01 00 00. The encoder does not apply the decoder's limit of 4096.
    const std::pair<std::vector<EMVTLV>, Bytes> cases[] = {
        {{{0x9F27, bytesFromHex("80")}}, bytesFromHex("9F 27 01 80")},
        {{{0x70, repeated(0x33, 200)}}, joined(bytesFromHex("70 81 C8"), repeated(0x33, 200))},
        {{{0x5F20, {}}}, bytesFromHex("5F 20 00")},
        {{{0xC1, repeated(1, 127)}}, joined(bytesFromHex("C1 7F"), repeated(1, 127))},
        {{{0xC1, repeated(1, 256)}}, joined(bytesFromHex("C1 82 01 00"), repeated(1, 256))},
        {{{0xC1, repeated(1, 65536)}}, joined(bytesFromHex("C1 83 01 00 00"), repeated(1, 65536))},
        {{{0x5A, bytesFromHex("12")}, {0x9F02, {}}}, bytesFromHex("5A 01 12 9F 02 00")},
        {{}, {}},
    };
    for (const auto& [tags, encoded] : cases) {
        EXPECT_EQ(EMVTLV::encodeTags(tags), encoded) << platform::hexString(encoded);
    }
}

TEST(EMVTLVTest, FindsEveryAndTheLastElementOfATag) {
    std::vector<EMVTLV> tags{{0x9F10, bytesFromHex("01")},
                             {0xC1, bytesFromHex("00 00 01 02 03")},
                             {0x9F10, bytesFromHex("02")}};
    // Matches keep the order they have in the list, and the C1 element between them is left out.
    EXPECT_EQ(EMVTLV::findTag(0x9F10, tags),
              (std::vector<EMVTLV>{{0x9F10, bytesFromHex("01")}, {0x9F10, bytesFromHex("02")}}));
    EXPECT_TRUE(EMVTLV::findTag(0x5A, tags).empty());
    EXPECT_EQ(EMVTLV::findLastTag(0x9F10, tags), EMVTLV(0x9F10, bytesFromHex("02")));
    EXPECT_FALSE(EMVTLV::findLastTag(0x5A, tags).has_value());
    // Only the low 32 bits of a longer value count.
    EXPECT_EQ(EMVTLV::lastTagValue(0xC1, tags), 0x00010203u);
    // An absent tag reads as 0, just like a present one whose value is zero; use `findLastTag`
    // where the difference matters.
    EXPECT_EQ(EMVTLV::lastTagValue(0x5A, tags), 0u);
}

TEST(EMVTLVTest, DescriptionHidesCardData) {
    EXPECT_EQ(EMVTLV(0x9F02, bytesFromHex("00 00 00 00 10 00")).description(),
              "Tag: 9f02 (00 00 00 00 10 00)");
    // Tag 5A carries the card number, so only its size may reach the text; other values such as
    // 9F02 are printed in full.
    EXPECT_EQ(EMVTLV(0x5A, bytesFromHex("47 61 73 90 01 01 00 10")).description(),
              "Tag: 5a (8 bytes)");
}

} // namespace
} // namespace payment
