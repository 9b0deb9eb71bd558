/*
 * Holds each available pixel kernel to plain one-pixel-at-a-time rules, for packing rows into
 * black bits and for computing darkness. Random rows go through both the kernel and the reference
 * functions, and the results must be equal exactly, without tolerance. Besides the bits, packRow's
 * return value is checked: the index of the last byte with ink, or -1 for a blank row.
 */
#include "printer-extension/graphics/PixelPack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using platform::PixelFormat;

// The rules as first written, one pixel at a time.
bool oldBlack(PixelFormat format, const std::vector<uint8_t>& row, int64_t x) {
    // The threshold 381 is 3 * 127, so the sum is compared without dividing: grey 126 gives 378
    // and is black, 127 gives 381 and is white.
    if (format == PixelFormat::Grey8) {
        int g = row[static_cast<size_t>(x)];
        return g + g + g < 381;
    }
    uint32_t w;
    // Copied because a byte buffer may not be read through a uint32_t pointer.
    std::memcpy(&w, row.data() + x * 4, 4);
    // Only alpha 0 counts as transparent; with any other alpha the colour decides as if opaque.
    // Rgb24 has no alpha, so its top byte is ignored.
    bool transparent = format == PixelFormat::Argb32 && (w >> 24) == 0;
    return !transparent && ((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF) < 381;
}

int32_t oldDarkness(PixelFormat format, const std::vector<uint8_t>& row, int64_t x) {
    unsigned sum = 0;
    if (format == PixelFormat::Grey8) {
        sum = 3u * row[static_cast<size_t>(x)];
    } else {
        uint32_t w;
        std::memcpy(&w, row.data() + x * 4, 4);
        if (format == PixelFormat::Argb32 && (w >> 24) == 0) {
            // Transparent pixels have no darkness, like white, although their colour bytes may be
            // black.
            return 0;
        }
        sum = ((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF);
    }
    // Brightens the mean by half, so light greys burn out to white: grey 100 gives 150 and
    // darkness 105, while from grey 170 on the level reaches 255 and darkness is 0. The fraction
    // is cut off, not rounded, and kernels must do the same.
    double level = static_cast<double>(sum) / 3.0 * 1.5;
    return 255 - (level >= 255.0 ? 255 : static_cast<int32_t>(level));
}

// Component values crowd around the threshold, alpha is often 0 or 255, so every branch of the
// rules is met many times.
std::vector<uint8_t> randomRow(std::mt19937& random, PixelFormat format, int64_t width) {
    std::uniform_int_distribution<int> any(0, 255);
    std::uniform_int_distribution<int> near(110, 145);
    std::vector<uint8_t> row(static_cast<size_t>(width * platform::bytesPerPixel(format)));
    for (auto& byte : row) {
        byte = static_cast<uint8_t>(random() % 3 == 0 ? any(random) : near(random));
    }
    if (format == PixelFormat::Argb32) {
        // Byte 3 of a pixel is alpha when the 32-bit word is stored low byte first.
        for (size_t i = 3; i < row.size(); i += 4) {
            int pick = static_cast<int>(random() % 4);
            row[i] = static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? any(random) : 255);
        }
    }
    return row;
}

TEST(PixelPack, EveryKernelPacksAsTheOldRuleBitForBit) {
    std::mt19937 random(20261214);
    for (const raster::PackKernel& kernel : raster::packKernels()) {
        if (!kernel.available()) {
            continue;
        }
        for (PixelFormat format : {PixelFormat::Argb32, PixelFormat::Rgb24, PixelFormat::Grey8}) {
            for (int round = 0; round < 300; ++round) {
                // The first 200 rounds take widths 1 to 200 in turn, which covers each remainder a
                // vector loop can leave; the others are random widths from 384 to 1083.
                int64_t width = round < 200 ? round + 1 : 384 + (random() % 700);
                // Rows read wider than the picture (blank tail) and narrower (cut at the limit).
                int64_t count = (width + 7) / 8 + static_cast<int64_t>(random() % 3) - 1;
                // For widths up to 8 the random choice can come out as 0 bytes.
                count = std::max<int64_t>(count, 1);
                std::vector<uint8_t> row = randomRow(random, format, width);
                // Filled with a non-zero value, so a byte the kernel fails to write, such as one
                // in the blank tail, shows up as a mismatch.
                std::vector<uint8_t> packed(static_cast<size_t>(count), 0xA5);
                int64_t last =
                    raster::packRow(kernel, format, row.data(), width, packed.data(), count);
                int64_t expectedLast = -1;
                for (int64_t i = 0; i < count; ++i) {
                    unsigned expected = 0;
                    for (int64_t bit = 0; bit < 8; ++bit) {
                        int64_t x = i * 8 + bit;
                        // The leftmost pixel ends up in the highest bit. The width test comes
                        // first, as oldBlack would read past the row otherwise.
                        expected = expected << 1 | (x < width && oldBlack(format, row, x) ? 1 : 0);
                    }
                    ASSERT_EQ(packed[static_cast<size_t>(i)], expected)
                        << kernel.name << " format " << int(format) << " width " << width
                        << " byte " << i;
                    expectedLast = expected != 0 ? i : expectedLast;
                }
                ASSERT_EQ(last, expectedLast) << kernel.name << " width " << width;
            }
        }
    }
}

TEST(PixelPack, EveryKernelFindsTheLastInkByte) {
    for (const raster::PackKernel& kernel : raster::packKernels()) {
        if (!kernel.available()) {
            continue;
        }
        // Positions at the edges of 8-byte and 64-byte blocks, the very last byte, and -1 for no
        // ink.
        for (int64_t ink : {-1, 0, 7, 8, 63, 64, 71, 143}) {
            std::vector<uint8_t> row(144 * 8, 255);
            if (ink >= 0) {
                // Blackens the last pixel of that byte, so it packs to 01, the lowest bit, and
                // nothing else in the row has ink.
                row[static_cast<size_t>(ink * 8 + 7)] = 0;
            }
            std::vector<uint8_t> packed(144);
            EXPECT_EQ(raster::packRow(kernel, PixelFormat::Grey8, row.data(), 144 * 8,
                                      packed.data(), 144),
                      ink)
                << kernel.name;
        }
    }
}

TEST(PixelPack, EveryKernelGivesTheOldDarkness) {
    std::mt19937 random(7);
    for (const raster::PackKernel& kernel : raster::packKernels()) {
        if (!kernel.available()) {
            continue;
        }
        for (PixelFormat format : {PixelFormat::Argb32, PixelFormat::Rgb24, PixelFormat::Grey8}) {
            // Widths just below, at and above 4 and 8 exercise the change from whole blocks to
            // leftover pixels.
            for (int64_t width : {1, 3, 4, 7, 8, 9, 31, 576, 1001}) {
                std::vector<uint8_t> row = randomRow(random, format, width);
                std::vector<int32_t> darkness(static_cast<size_t>(width));
                raster::darknessRow(kernel, format, row.data(), width, darkness.data());
                for (int64_t x = 0; x < width; ++x) {
                    ASSERT_EQ(darkness[static_cast<size_t>(x)], oldDarkness(format, row, x))
                        << kernel.name << " width " << width << " x " << x;
                }
            }
        }
    }
}

} // namespace
