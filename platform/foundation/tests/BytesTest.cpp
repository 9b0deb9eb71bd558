/*
 * Checks the conversion between hex text and bytes, and that secureZero wipes a buffer's whole
 * storage and not just the part in use.
 */
#include "platform/foundation/Bytes.h"
#include "platform/foundation/SecureZero.h"

#include <algorithm>

#include <gtest/gtest.h>

using platform::bytesFromHex;
using platform::hexString;

TEST(Bytes, HexRoundTrip) {
    EXPECT_EQ(hexString(bytesFromHex("1b 40 1D50b4")), "1B 40 1D 50 B4");
    EXPECT_EQ(hexString({}), "");
}

TEST(Bytes, ParseStopsAtTheFirstBadCharacter) {
    // "4g" fails on its second digit, so the half-read pair is dropped and the valid "00" after it
    // is never reached.
    EXPECT_EQ(hexString(bytesFromHex("1b 4g 00")), "1B");
    EXPECT_EQ(hexString(bytesFromHex("1b 40 0")), "1B 40");
}

TEST(SecureZero, ClearsEveryByteTheBufferHeldAndEmptiesIt) {
    platform::Bytes secret{0x11, 0x22, 0x33};
    // Makes the storage larger than the three bytes used, so the spare capacity is checked too.
    secret.reserve(16);
    const uint8_t* storage = secret.data();
    const size_t capacity = secret.capacity();
    platform::secureZero(secret);
    EXPECT_TRUE(secret.empty());
    ASSERT_EQ(secret.data(), storage) << "the same storage, now zero";
    EXPECT_TRUE(std::all_of(storage, storage + capacity, [](uint8_t b) { return b == 0; }));

    std::string name = "A CARDHOLDER WITH A LONG NAME";
    const char* text = name.data();
    const size_t length = name.capacity();
    platform::secureZero(name);
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(std::all_of(text, text + length, [](char c) { return c == 0; }));
}
