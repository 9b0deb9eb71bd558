/*
 * Pins down the digit formats between bytes and the Sonavex modem: three octal digits a byte in
 * one direction, four base-four digits in the other, both with the lowest digit first. Bit
 * printing and the output volume for each device model are checked as well.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/Converter.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexDeviceVolume.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(SonavexDigitsTest, BytesBecomeThreeOctalDigitsLeastSignificantFirst) {
    EXPECT_EQ(Converter::bytesToInv3Hex({0x02, 0x00, 0x03}), "200000300");
    // 0x41 is 01 000 001 in groups of three bits; read from the low end that gives 1, 0, 1.
    EXPECT_EQ(Converter::bytesToInv3Hex({0x41}), "101");
    // The third digit holds only two bits, so it never exceeds 3.
    EXPECT_EQ(Converter::bytesToInv3Hex({0xFF}), "773");
}

TEST(SonavexDigitsTest, OctalDigitsComeBackAsEveryByte) {
    platform::Bytes all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<uint8_t>(byte));
    }
    auto back = Converter::Inv3HexToBytes(Converter::bytesToInv3Hex(all));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all);
}

TEST(SonavexDigitsTest, FourBaseFourDigitsMakeAByte) {
    auto bytes = Converter::Inv4HexToBytes("10103000");
    ASSERT_TRUE(bytes);
    // "1010" is 1 + 0 * 4 + 1 * 16 + 0 * 64 = 17, or 0x11.
    EXPECT_EQ(*bytes, (platform::Bytes{0x11, 0x03}));
    EXPECT_EQ(*Converter::Inv4HexToBytes("3333"), (platform::Bytes{0xFF}));
}

TEST(SonavexDigitsTest, ALengthThatDoesNotFitIsAnErrorAndNoPartialResult) {
    auto four = Converter::Inv4HexToBytes("101");
    ASSERT_FALSE(four);
    EXPECT_EQ(four.error().description, "data length must be a multiple of 4");
    auto three = Converter::Inv3HexToBytes("1010");
    ASSERT_FALSE(three);
    EXPECT_EQ(three.error().description, "data length must be a multiple of 3");
}

TEST(SonavexDigitsTest, BitsAreWrittenMostSignificantFirst) {
    EXPECT_EQ(Converter::printbits(0x41), "01000001");
    // Each byte is followed by a space, the last one too.
    EXPECT_EQ(Converter::printbitsWithNSData({0x80, 0x01}), "10000000 00000001 ");
}

TEST(SonavexDigitsTest, TheModelChoosesTheOutputVolume) {
    const std::pair<const char*, float> table[] = {
        {"iPad2,1", 0.6875f},         {"iPad2,2", 0.8125f},   {"iPad2,4", 0.8125f},
        {"iPhone3,1", 0.875f},        {"iPhone4,1", 0.8125f}, {"iPad2,3", 0.875f},
        {"ThinkCentre M70q", 0.875f}, {"", 0.875f},
    };
    for (const auto& [model, volume] : table) {
        // Exact comparison works because these volumes are whole sixteenths.
        EXPECT_EQ(SonavexDeviceVolume::volumeForModel(model), volume) << model;
    }
}

} // namespace
} // namespace payment
