/*
 * Tests ScaledRows on small pictures held in memory, reading the output through readAll(). Two
 * tests check properties that hold at any size, namely that a plain colour stays exact and that
 * four channels agree with one. The others compare with values worked out by hand for shrinking,
 * enlarging and equal sizes, and check that a source ending early ends the scaled rows too.
 */
#include "platform/graphics/ScaledRows.h"
#include "platform/graphics/tests/MemoryRows.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using platform::PixelFormat;

using pngtest::MemoryRows;

// Reads as many rows as height() promises, then asks once more to check that the end is reported.
// A missing row is recorded with EXPECT and a break, because ASSERT cannot be used in a function
// that returns a value; callers then see a short result.
std::vector<std::vector<uint8_t>> readAll(platform::PixelRows& rows) {
    std::vector<std::vector<uint8_t>> out;
    size_t bytes = static_cast<size_t>(rows.width() * platform::bytesPerPixel(rows.format()));
    for (int64_t y = 0; y < rows.height(); ++y) {
        const uint8_t* row = rows.nextRow();
        EXPECT_NE(row, nullptr) << "row " << y;
        if (row == nullptr) {
            break;
        }
        // Copied so that the result does not depend on how long a row pointer stays valid.
        out.emplace_back(row, row + bytes);
    }
    EXPECT_EQ(rows.nextRow(), nullptr);
    return out;
}

// A picture of one colour keeps it exactly, shrunk or enlarged, whatever its layout.
TEST(ScaledRows, KeepsAPlainColourExactly) {
    struct Case {
        PixelFormat format;
        std::vector<uint8_t> pixel;
        int64_t width, height, toWidth, toHeight;
    };
    // Ratios such as 577 to 384 or 999 to 7 do not divide evenly, so the weights have to be
    // rounded to 16384ths and must still leave 255 at 255. The cases cover both layouts, and both
    // shrinking and enlarging.
    const Case cases[] = {
        {PixelFormat::Grey8, {93}, 576, 30, 384, 20},
        {PixelFormat::Grey8, {0}, 192, 10, 384, 20},
        {PixelFormat::Argb32, {10, 20, 30, 200}, 577, 13, 384, 9},
        {PixelFormat::Argb32, {0, 0, 0, 255}, 100, 7, 384, 27},
        {PixelFormat::Argb32, {255, 255, 255, 255}, 999, 3, 7, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        for (int64_t i = 0; i < c.width * c.height; ++i) {
            data.insert(data.end(), c.pixel.begin(), c.pixel.end());
        }
        MemoryRows source(c.format, c.width, data);
        platform::ScaledRows scaled(source, c.toWidth, c.toHeight);
        auto rows = readAll(scaled);
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.toHeight));
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), static_cast<size_t>(c.toWidth) * c.pixel.size());
            for (size_t i = 0; i < row.size(); ++i) {
                ASSERT_EQ(row[i], c.pixel[i % c.pixel.size()]) << c.width << " to " << c.toWidth;
            }
        }
    }
}

// Four channels go through the vector path, one through the plain loop: a word whose four bytes
// repeat a grey value must come out as that grey value resampled, at every size.
TEST(ScaledRows, FourChannelsResampleAsOne) {
    // The sizes shrink mildly and strongly and enlarge mildly and strongly; the last, 2x5 to 3x2,
    // enlarges across while it shrinks down, so each axis has to choose its method by itself.
    for (auto [width, height, toWidth, toHeight] : {std::array<int64_t, 4>{576, 40, 384, 27},
                                                    {100, 9, 384, 35},
                                                    {97, 31, 13, 5},
                                                    {3, 2, 384, 3},
                                                    {2, 5, 3, 2}}) {
        std::vector<uint8_t> grey;
        std::vector<uint8_t> words;
        for (int64_t i = 0; i < width * height; ++i) {
            // i / width is the row number, so each row is shifted by a further 11 and a mix-up
            // between rows would show. Four equal bytes also form a valid premultiplied word, as
            // no colour exceeds its alpha.
            auto v = static_cast<uint8_t>((i * 37 + i / width * 11) % 256);
            grey.push_back(v);
            words.insert(words.end(), 4, v);
        }
        MemoryRows greySource(PixelFormat::Grey8, width, grey);
        MemoryRows wordSource(PixelFormat::Argb32, width, words);
        platform::ScaledRows greyScaled(greySource, toWidth, toHeight);
        platform::ScaledRows wordScaled(wordSource, toWidth, toHeight);
        auto greyRows = readAll(greyScaled);
        auto wordRows = readAll(wordScaled);
        ASSERT_EQ(wordRows.size(), greyRows.size());
        for (size_t y = 0; y < greyRows.size(); ++y) {
            for (size_t i = 0; i < wordRows[y].size(); ++i) {
                ASSERT_EQ(wordRows[y][i], greyRows[y][i / 4])
                    << width << " to " << toWidth << " at " << i / 4 << "," << y;
            }
        }
    }
}

TEST(ScaledRows, ShrinkingAveragesWhatEachPixelCovers) {
    MemoryRows source(PixelFormat::Grey8, 6,
                      {0, 255, 100, 100, 30, 0, //
                       0, 255, 100, 100, 30, 0});
    platform::ScaledRows scaled(source, 3, 1);
    // Each output pixel covers a block of two by two. The first averages 0, 255, 0 and 255 to
    // 127.5, which rounds up to 128; the last averages 30 and 0 to 15.
    EXPECT_EQ(readAll(scaled), (std::vector<std::vector<uint8_t>>{{128, 100, 15}}));
    // Two thirds: the middle output pixel takes half of each of the two source pixels it spans.
    MemoryRows third(PixelFormat::Grey8, 3, {0, 90, 255});
    platform::ScaledRows two(third, 2, 1);
    // Each output pixel covers one and a half source pixels, so 90 is shared: (0 + 45) / 1.5 = 30
    // and (45 + 255) / 1.5 = 200.
    EXPECT_EQ(readAll(two), (std::vector<std::vector<uint8_t>>{{30, 200}}));
}

TEST(ScaledRows, EnlargingInterpolatesBetweenPixelCentres) {
    MemoryRows source(PixelFormat::Grey8, 2, {0, 255});
    platform::ScaledRows scaled(source, 4, 2);
    // Measured in source pixels, the output centres lie at -0.25, 0.25, 0.75 and 1.25. The outer
    // two repeat the border, the inner ones give 63.75 and 191.25, rounded to 64 and 191. With one
    // source row, both output rows are the same.
    std::vector<uint8_t> row{0, 64, 191, 255};
    EXPECT_EQ(readAll(scaled), (std::vector<std::vector<uint8_t>>{row, row}));
}

TEST(ScaledRows, HandsAPictureOfTheSameSizeThroughAndStopsWhereTheSourceBreaksOff) {
    MemoryRows same(PixelFormat::Grey8, 2, {1, 2, 3, 4});
    platform::ScaledRows through(same, 2, 2);
    EXPECT_EQ(readAll(through), (std::vector<std::vector<uint8_t>>{{1, 2}, {3, 4}}));
    // A source that says it has more rows than it gives.
    class Short : public MemoryRows {
    public:
        Short() : MemoryRows(PixelFormat::Grey8, 4, {9, 9, 9, 9}) {}
        // Only the promise changes: nextRow() goes by the row count worked out from the data,
        // which is one row of four bytes.
        int64_t height() const override { return 10; }
    } broken;
    // The height stays at 10, so output row y needs just source row y and the second row is the
    // first to miss its source.
    platform::ScaledRows scaled(broken, 2, 10);
    EXPECT_NE(scaled.nextRow(), nullptr); // row 0 needs source row 0 only
    EXPECT_EQ(scaled.nextRow(), nullptr);
    EXPECT_EQ(scaled.nextRow(), nullptr);
}

} // namespace
