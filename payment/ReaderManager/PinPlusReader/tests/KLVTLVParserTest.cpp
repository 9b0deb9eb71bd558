/*
 * Decodes tag-length-value bytes into a map from tag number to value bytes, using one table of
 * inputs that must decode and one of inputs that must not. Decoding stays on one level, so a value
 * that holds further elements is kept as raw bytes.
 */
#include "payment/ReaderManager/PinPlusReader/KLVTLVParser.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::Bytes;
using platform::bytesFromHex;

namespace {

struct Decodes {
    const char* input;
    KLVTLVDictionary expected;
};

struct Refuses {
    const char* input;
    const char* why;
};

} // namespace

TEST(KLVTLVParserTest, DecodesFlatLists) {
    // 00 bytes in front of a tag are skipped, and a repeated tag keeps its last value. The length
    // byte 82 announces two length bytes, so 82 00 01 means one byte of value.
    const Decodes cases[] = {
        {"C1 04 01 02 03 04", {{0xC1, {1, 2, 3, 4}}}},
        {"00 00 C1 01 05", {{0xC1, {5}}}},
        {"9F 02 01 07", {{0x9F02, {7}}}},
        {"C1 01 05 00 00 C2 01 06", {{0xC1, {5}}, {0xC2, {6}}}},
        {"C1 01 05 C1 01 06", {{0xC1, {6}}}},
        {"E1 03 C1 01 05", {{0xE1, {0xC1, 1, 5}}}},
        {"C5 81 02 AA BB", {{0xC5, {0xAA, 0xBB}}}},
        {"C5 82 00 01 AA", {{0xC5, {0xAA}}}},
        {"DF 81 01 01 09", {{0xDF8101, {9}}}},
    };
    for (const Decodes& c : cases) {
        auto decoded = KLVTLVParser::dictionaryFromTLVData(bytesFromHex(c.input));
        ASSERT_TRUE(decoded) << c.input;
        EXPECT_EQ(*decoded, c.expected) << c.input;
    }
}

TEST(KLVTLVParserTest, LongLengthOf128IsOneByte) {
    // 80 counts as a length of 128 in itself, although with its top bit set it could be taken to
    // announce further length bytes.
    Bytes data = bytesFromHex("C1 80");
    data.resize(2 + 128, 0x11);
    auto decoded = KLVTLVParser::dictionaryFromTLVData(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->at(0xC1).size(), 128u);
}

TEST(KLVTLVParserTest, AnyFaultGivesNoMapAtAll) {
    // Elements read before the fault are lost too, as with the complete C1 01 05 in front of a
    // stray 00. The tag in the last entry runs from 9F to the first 01, ten bytes.
    const Refuses cases[] = {
        {"", "no bytes"},
        {"00 00", "only filler"},
        {"C1 01 05 00", "filler after the last element"},
        {"C1 00", "zero length"},
        {"C1", "nothing after the tag"},
        {"C1 01 05 C2", "a tag with nothing after it"},
        {"C1 02 05", "value runs past the end"},
        {"C1 FF 05", "length byte 0xFF"},
        {"C1 81", "length bytes missing"},
        {"C1 82 00", "length bytes cut short"},
        {"C1 FE 01 02", "126 length bytes that are not there"},
        {"C1 84 FF FF FF FF 00", "a length beyond the data"},
        {"9F", "multi-byte tag cut short"},
        {"9F 82 83", "multi-byte tag without an end"},
        {"9F 81 82 83 84 85 86 87 88 01 01 05", "tag longer than a tag number holds"},
    };
    for (const Refuses& c : cases) {
        EXPECT_FALSE(KLVTLVParser::dictionaryFromTLVData(bytesFromHex(c.input))) << c.why;
    }
}
