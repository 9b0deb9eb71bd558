/*
 * Tests the stages of building a PDF417 symbol separately and then together. The pattern table is
 * checked against the structural rules of the symbology, and check words by evaluating the
 * codeword polynomial at the generator's roots, so neither needs a reference copy. Compaction and
 * the choice of shape are table driven, with refusals compared by their error text. The last tests
 * run a message through pdf417Symbol and look at the finished module grid.
 */
#include "printer-extension/graphics/Pdf417Symbol.h"
#include "printer-extension/graphics/Pdf417Compaction.h"
#include "printer-extension/graphics/Pdf417ErrorCorrection.h"
#include "printer-extension/graphics/Pdf417Patterns.h"
#include "printer-extension/graphics/Pdf417Shape.h"

#include <gtest/gtest.h>
#include <set>

using platform::Bytes;
using platform::bytesOf;

namespace {

// Splits a pattern into the widths of its bars and spaces, from the highest bit, which is the
// leftmost module. For example ########.#.#.#... gives 8, 1, 1, 1, 1, 1, 1, 3. Colours are not
// returned, so the caller has to know that the first run is a bar.
std::vector<int> runWidths(uint32_t pattern) {
    std::vector<int> widths;
    // Neither 0 nor 1, so the first module opens a run and back() is not called on an empty
    // vector.
    int previous = -1;
    for (int bit = kPdf417PatternModules - 1; bit >= 0; --bit) {
        int module = static_cast<int>(pattern >> bit) & 1;
        if (module == previous) {
            ++widths.back();
        } else {
            widths.push_back(1);
            previous = module;
        }
    }
    return widths;
}

TEST(Pdf417Patterns, EachClusterHas929DistinctPatternsOfFourBarsAndFourSpaces) {
    for (int cluster = 0; cluster < kPdf417Clusters; ++cluster) {
        std::set<uint32_t> distinct;
        for (int value = 0; value < kPdf417CodewordValues; ++value) {
            uint32_t pattern = kPdf417Patterns[cluster][value];
            SCOPED_TRACE("cluster " + std::to_string(cluster) + " value " + std::to_string(value));
            ASSERT_LT(pattern, 1u << kPdf417PatternModules);
            // Together with the upper limit above, this makes the pattern exactly
            // kPdf417PatternModules wide, with no leading space lost as a zero bit.
            ASSERT_TRUE(pattern >> (kPdf417PatternModules - 1) & 1) << "starts with a bar";
            std::vector<int> widths = runWidths(pattern);
            // Runs alternate, so eight of them beginning with a bar are four bars and four spaces,
            // and the even indexes used below are the bars.
            ASSERT_EQ(widths.size(), 8u) << "ends with a space after four bars";
            for (int width : widths) {
                ASSERT_GE(width, 1);
                ASSERT_LE(width, 6);
            }
            // A row's cluster is told by its bar widths alone.
            EXPECT_EQ((widths[0] - widths[2] + widths[4] - widths[6] + 9) % 9, 3 * cluster);
            distinct.insert(pattern);
        }
        // A duplicate within a cluster would make the set smaller, and a reader could not tell the
        // two values apart. The set is new for each cluster, so the same pattern in two clusters
        // is not looked for here.
        EXPECT_EQ(distinct.size(), static_cast<size_t>(kPdf417CodewordValues));
    }
}

// Every codeword polynomial with its check words vanishes at the generator's roots 3^1..3^k.
TEST(Pdf417ErrorCorrection, CheckWordsMakeEverySyndromeZero) {
    for (int level : {0, 1, 4, 8}) {
        std::vector<uint16_t> codewords;
        for (uint16_t i = 0; i < 40; ++i) {
            // A fixed sequence scattered over the codeword range 0 to 928: 17, 406, 795, 255 and
            // so on.
            codewords.push_back(static_cast<uint16_t>((i * 389 + 17) % 929));
        }
        std::vector<uint16_t> check = pdf417CheckWords(codewords, level);
        ASSERT_EQ(check.size(), pdf417CheckWordCount(level));
        // The check words are the lowest coefficients of the polynomial, so they go behind the
        // data in the order returned; reversing them would break the sums below.
        codewords.insert(codewords.end(), check.begin(), check.end());
        uint32_t root = 1;
        for (size_t j = 1; j <= check.size(); ++j) {
            root = root * 3 % 929;
            uint32_t syndrome = 0;
            for (uint16_t word : codewords) {
                // Horner's rule, highest coefficient first. Reducing at each step keeps both
                // factors below 929, so the product fits easily in 32 bits.
                syndrome = (syndrome * root + word) % 929;
            }
            ASSERT_EQ(syndrome, 0u) << "level " << level << " root 3^" << j;
        }
    }
}

struct CompactionCase {
    Bytes message;
    std::vector<uint16_t> codewords;
};

class Pdf417Compaction : public testing::TestWithParam<CompactionCase> {};

TEST_P(Pdf417Compaction, GivesTheCodewords) {
    EXPECT_EQ(pdf417DataCodewords(GetParam().message), GetParam().codewords);
}

// A text codeword is 30 * first + second. "AB" is 0 * 30 + 1 = 1. "ab" needs the latch to lower
// case, 27, before a: 27 * 30 + 0 = 810, then b with the pad 29: 1 * 30 + 29 = 59. "A1" is A and
// the latch 28, giving 28, then 1 and the pad, again 59. Codeword 924 opens byte compaction for a
// multiple of six bytes, 901 for other lengths.
INSTANTIATE_TEST_SUITE_P(
    Modes, Pdf417Compaction,
    testing::Values(
        // Text: two characters a codeword, an odd one padded; lower case and digits latched
        // to, a lone line feed shifted to punctuation.
        CompactionCase{bytesOf("AB"), {1}}, CompactionCase{bytesOf("ab"), {810, 59}},
        CompactionCase{bytesOf("A1"), {28, 59}}, CompactionCase{bytesOf("a\nb"), {810, 885, 59}},
        // 13 digits in numeric compaction: 11234567890123 in base 900.
        CompactionCase{bytesOf("1234567890123"), {902, 17, 110, 836, 811, 223}},
        // Six bytes as five codewords; a lone byte as itself.
        CompactionCase{Bytes(6, 0xFF), {924, 429, 11, 71, 222, 855}},
        CompactionCase{Bytes{0xFC}, {901, 252}},
        // Modes change with latches; a short text run between bytes stays in byte compaction.
        CompactionCase{Bytes{'A', 'B', 'C', 'D', 'E', 0x80, 'x', 0x81},
                       {1, 63, 149, 901, 128, 120, 129}},
        CompactionCase{Bytes{0x80, 'A', 'B', 'C', 'D', 'E'}, {901, 128, 900, 1, 63, 149}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A zero in the requested rows or columns leaves that side free. A null refusal means that shape
// is the expected result; otherwise shape is not looked at.
struct ShapeCase {
    size_t codewords;
    Pdf417Shape requested;
    double aspectRatio;
    Pdf417Shape shape;   // when it fits
    const char* refusal; // when it does not
};

class Pdf417ShapeChoice : public testing::TestWithParam<ShapeCase> {};

TEST_P(Pdf417ShapeChoice, HonoursTheRequestOrRefuses) {
    const ShapeCase& c = GetParam();
    platform::Result<Pdf417Shape> shape = pdf417Shape(c.codewords, c.requested, c.aspectRatio);
    if (c.refusal != nullptr) {
        ASSERT_FALSE(shape.ok());
        EXPECT_EQ(shape.error().description, c.refusal);
        // A refused result holds no shape, so the checks below must not be reached.
        return;
    }
    ASSERT_TRUE(shape.ok()) << shape.error().description;
    EXPECT_EQ(shape->rows, c.shape.rows);
    EXPECT_EQ(shape->columns, c.shape.columns);
}

// The 928 limit applies to the whole grid, padding included. 901 codewords would fit by
// themselves, but 90 rows need 11 columns for them, and 90 * 11 = 990 is refused. With both sides
// free, 100 codewords become 50 rows of 2 or, at ratio 3, 17 rows of 6, which leaves two places to
// pad.
INSTANTIATE_TEST_SUITE_P(
    Requests, Pdf417ShapeChoice,
    testing::Values(
        // Free rows: as few as hold the codewords, three at least.
        ShapeCase{20, {0, 1}, 0.1, {20, 1}, nullptr}, ShapeCase{2, {0, 1}, 0.1, {3, 1}, nullptr},
        ShapeCase{90, {0, 1}, 0.1, {90, 1}, nullptr},
        ShapeCase{91, {0, 1}, 0.1, {}, "91 codewords need more than 90 rows of 1 column"},
        // Free columns: as few as hold the codewords.
        ShapeCase{95, {10, 0}, 0.1, {10, 10}, nullptr},
        ShapeCase{100, {3, 0}, 0.1, {}, "100 codewords need more than 30 columns of 3 rows"},
        ShapeCase{
            901, {90, 0}, 0.1, {}, "90 rows of 11 columns exceed the 928 codewords a symbol holds"},
        // Both given: exactly that, padded, if it holds the codewords.
        ShapeCase{4, {6, 5}, 0.1, {6, 5}, nullptr},
        ShapeCase{26, {5, 5}, 0.1, {}, "26 codewords do not fit 5 rows of 5 columns"},
        ShapeCase{
            10, {90, 30}, 0.1, {}, "90 rows of 30 columns exceed the 928 codewords a symbol holds"},
        // Both free: the aspect ratio decides, narrow or wide.
        ShapeCase{100, {0, 0}, 0.1, {50, 2}, nullptr}, ShapeCase{100, {0, 0}, 3, {17, 6}, nullptr},
        // Out of range.
        ShapeCase{929, {0, 1}, 0.1, {}, "929 codewords exceed the 928 a symbol holds"},
        ShapeCase{10, {2, 1}, 0.1, {}, "2 rows: a symbol has 3 to 90"},
        ShapeCase{10, {3, 31}, 0.1, {}, "31 columns: a symbol has 1 to 30"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Pdf417Symbol, RowsCarryTheStartAndStopPatternsAndAQuietZone) {
    platform::Result<ModuleGrid> grid = pdf417Symbol(bytesOf("x"), {{6, 5}, 1, 0.1});
    ASSERT_TRUE(grid.ok());
    // The 69 are the start pattern (17), two row indicators (17 each) and the stop pattern (18);
    // the 4 are two quiet modules on either side.
    EXPECT_EQ(grid->width, 17 * 5 + 69 + 4);
    // The grid has one module per symbol row; the row height in dots is not applied here.
    EXPECT_EQ(grid->height, 6 + 4);
    for (int64_t y = 0; y < grid->height; ++y) {
        std::string row;
        for (int64_t x = 0; x < grid->width; ++x) {
            row += grid->isBlack(x, y) ? '#' : '.';
        }
        // Two quiet rows above, then symbol rows 2 to 7, then two quiet rows below.
        if (y < 2 || y >= 8) {
            EXPECT_EQ(row, std::string(static_cast<size_t>(grid->width), '.'));
            continue;
        }
        // Two quiet modules and the 17 of the start pattern make 19; at the other end the 18 of
        // the stop pattern and two quiet ones make 20.
        EXPECT_EQ(row.substr(0, 19), "..########.#.#.#...") << "row " << y;
        EXPECT_EQ(row.substr(row.size() - 20), "#######.#...#.#..#..") << "row " << y;
    }
}

TEST(Pdf417Symbol, EmptyMessageIsRefused) {
    // The requested shape and level are valid, so the empty message alone causes the refusal.
    platform::Result<ModuleGrid> grid = pdf417Symbol({}, {{0, 1}, 2, 0.1});
    ASSERT_FALSE(grid.ok());
    EXPECT_EQ(grid.error().description, "the message is empty");
}

} // namespace
