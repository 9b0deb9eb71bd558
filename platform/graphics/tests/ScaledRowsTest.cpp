#include "platform/graphics/ScaledRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::PixelFormat;

// Rows from memory, counting how many were asked for.
class MemoryRows : public platform::PixelRows {
public:
    MemoryRows(PixelFormat format, int64_t width, std::vector<uint8_t> data)
        : format_(format), width_(width), data_(std::move(data)),
          rows_(static_cast<int64_t>(data_.size()) / (width_ * platform::bytesPerPixel(format_))) {}
    int64_t width() const override { return width_; }
    int64_t height() const override { return rows_; }
    PixelFormat format() const override { return format_; }
    const uint8_t* nextRow() override {
        return next_ < rows_ ? data_.data() + next_++ * width_ * platform::bytesPerPixel(format_)
                             : nullptr;
    }

private:
    PixelFormat format_;
    int64_t width_;
    std::vector<uint8_t> data_;
    int64_t rows_;
    int64_t next_ = 0;
};

std::vector<std::vector<uint8_t>> readAll(platform::PixelRows& rows) {
    std::vector<std::vector<uint8_t>> out;
    size_t bytes = static_cast<size_t>(rows.width() * platform::bytesPerPixel(rows.format()));
    for (int64_t y = 0; y < rows.height(); ++y) {
        const uint8_t* row = rows.nextRow();
        EXPECT_NE(row, nullptr) << "row " << y;
        if (row == nullptr) {
            break;
        }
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

TEST(ScaledRows, ShrinkingAveragesWhatEachPixelCovers) {
    MemoryRows source(PixelFormat::Grey8, 6,
                      {0, 255, 100, 100, 30, 0, //
                       0, 255, 100, 100, 30, 0});
    platform::ScaledRows scaled(source, 3, 1);
    EXPECT_EQ(readAll(scaled), (std::vector<std::vector<uint8_t>>{{128, 100, 15}}));
    // Two thirds: the middle output pixel takes half of each of the two source pixels it spans.
    MemoryRows third(PixelFormat::Grey8, 3, {0, 90, 255});
    platform::ScaledRows two(third, 2, 1);
    EXPECT_EQ(readAll(two), (std::vector<std::vector<uint8_t>>{{30, 200}}));
}

TEST(ScaledRows, EnlargingInterpolatesBetweenPixelCentres) {
    MemoryRows source(PixelFormat::Grey8, 2, {0, 255});
    platform::ScaledRows scaled(source, 4, 2);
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
        int64_t height() const override { return 10; }
    } broken;
    platform::ScaledRows scaled(broken, 2, 10);
    EXPECT_NE(scaled.nextRow(), nullptr); // row 0 needs source row 0 only
    EXPECT_EQ(scaled.nextRow(), nullptr);
    EXPECT_EQ(scaled.nextRow(), nullptr);
}

} // namespace
