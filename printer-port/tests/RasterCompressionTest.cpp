/*
 * Checks the run-length encoding of raster images and the cutting of tall images into bands. The
 * first test compares just the encoded bytes, the second the framing around each band, and the
 * third the input that yields no result. In the encoded bytes, 0x80 plus a count precedes that
 * many literal bytes, and 0xC0 plus a count precedes one byte to repeat.
 */
#include "platform/foundation/Bytes.h"
#include "printer-port/SMPort.h"

#include <gtest/gtest.h>

using namespace printerport;
using platform::bytesFromHex;
using platform::hexString;

namespace {

std::string oneBand(const platform::Bytes& data) {
    auto out = SMPort::compressRasterData(int32_t(data.size()), 1, data, "mini");
    EXPECT_TRUE(out);
    // Drop the 5-byte header and 4-byte trailer.
    return hexString(platform::Bytes(out->begin() + 5, out->end() - 4));
}

} // namespace

TEST(RasterCompression, EncodesRunsAndLiterals) {
    platform::Bytes ramp(70);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = uint8_t(i);
    }
    platform::Bytes literal58(ramp.begin(), ramp.begin() + 58);
    platform::Bytes literal12(ramp.begin() + 58, ramp.end());
    // One code byte counts up to 58 here, so 70 equal bytes become FA (0xC0 + 58) and CC (0xC0 +
    // 12), and the ramp splits at the same place. Two equal bytes already form a run.
    const std::pair<platform::Bytes, std::string> cases[] = {
        {bytesFromHex("01 02 03 04"), "84 01 02 03 04"},
        {bytesFromHex("01 01 01 01"), "C4 01"},
        {bytesFromHex("01 02 02 02 03"), "81 01 C3 02 81 03"},
        {bytesFromHex("01 02 03 03"), "82 01 02 C2 03"},
        {platform::Bytes(70, 0x55), "FA 55 CC 55"},
        {ramp, "BA " + hexString(literal58) + " 8C " + hexString(literal12)},
        {bytesFromHex("07"), "81 07"},
    };
    for (const auto& [data, expected] : cases) {
        EXPECT_EQ(oneBand(data), expected) << hexString(data);
    }
}

TEST(RasterCompression, CutsTheImageIntoBandsOf255Lines) {
    platform::Bytes image(2 * 300, 0x00);
    auto out = SMPort::generateBitImageCommand(2, 300, image, "portable;escpos");
    ASSERT_TRUE(out);
    // 255 lines of 2 zero bytes: 510 bytes as 8 full runs of 58 and one of 46.
    platform::Bytes first = bytesFromHex("1B 58 33 02 FF");
    ASSERT_TRUE(std::equal(first.begin(), first.end(), out->begin()));
    std::string hex = hexString(*out);
    // The second band holds the remaining 300 - 255 = 45 lines, 0x2D in its header and trailer.
    EXPECT_NE(hex.find("1B 58 32 FF 1B 58 33 02 2D"), std::string::npos);
    EXPECT_EQ(hex.substr(hex.size() - 11), "1B 58 32 2D");
    // Zero lines count as success with empty output, not as a refusal.
    EXPECT_EQ(SMPort::compressRasterData(2, 0, {}, "mini"), platform::Bytes{});
}

TEST(RasterCompression, RefusesWhatItCannotEncode) {
    platform::Bytes image(300 * 2, 0x00);
    EXPECT_FALSE(SMPort::compressRasterData(2, 1, image, "escpos"));
    EXPECT_FALSE(SMPort::compressRasterData(2, 1, image, "portable"));
    // 300 x 2 matches the 600 bytes given, so the refusal comes from the width; 255 x 255 below
    // would need 65025 bytes.
    EXPECT_FALSE(SMPort::compressRasterData(300, 2, image, "mini"));
    EXPECT_FALSE(SMPort::compressRasterData(-1, 2, image, "mini"));
    EXPECT_FALSE(SMPort::compressRasterData(2, -2, image, "mini"));
    EXPECT_FALSE(SMPort::compressRasterData(255, 255, image, "mini"));
}
