#include "platform/foundation/Bytes.h"

#include <gtest/gtest.h>

using platform::bytesFromHex;
using platform::hexString;

TEST(Bytes, HexRoundTrip) {
    EXPECT_EQ(hexString(bytesFromHex("1b 40 1D50b4")), "1B 40 1D 50 B4");
    EXPECT_EQ(hexString({}), "");
}

TEST(Bytes, ParseStopsAtTheFirstBadCharacter) {
    EXPECT_EQ(hexString(bytesFromHex("1b 4g 00")), "1B");
    EXPECT_EQ(hexString(bytesFromHex("1b 40 0")), "1B 40");
}
