// Safe array access and the colour mix.
#include "payment/NRVUIElements/NRVColorMixing.h"
#include "payment/NRVUIElements/NRVSafeIndex.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::Color;

TEST(SafeIndex, AnIndexOutOfRangeGivesNothing) {
    // The values equal their indices, so a result shows at once which element was read. The last
    // valid index is 4; 5 is the first that must give null.
    std::vector<int> five{0, 1, 2, 3, 4};
    ASSERT_NE(objectAtIndexSafe(five, 4), nullptr);
    EXPECT_EQ(*objectAtIndexSafe(five, 4), 4);
    EXPECT_EQ(objectAtIndexSafe(five, 5), nullptr);
    // size_t(-1) is the largest index there is. A bounds check written as index + 1 <= size would
    // wrap to 0 and let it through.
    EXPECT_EQ(objectAtIndexSafe(five, size_t(-1)), nullptr);
    EXPECT_EQ(objectAtIndexSafe(std::vector<int>{}, 0), nullptr);

    struct Case {
        size_t location, length;
        std::vector<int> want;
    };
    // The range is cut to what the array holds: from 2, a length of 10 leaves {2, 3, 4}. With
    // location 3 and the largest length, the sum wraps to 2, so the length has to be compared with
    // the 2 elements that remain.
    for (const Case& c : {Case{2, 10, {2, 3, 4}}, Case{7, 1, {}}, Case{5, 0, {}},
                          Case{1, 2, {1, 2}}, Case{3, size_t(-1), {3, 4}}}) {
        EXPECT_EQ(subarrayWithRangeSafe(five, c.location, c.length), c.want)
            << c.location << "+" << c.length;
    }
}

TEST(SafeIndex, MissingObjectsAndEmptyStringsAreNotAdded) {
    std::vector<std::shared_ptr<int>> objects;
    addObjectSafe(objects, std::shared_ptr<int>());
    addObjectSafe(objects, std::make_shared<int>(7));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(*objects[0], 7);

    std::vector<std::string> texts;
    addNonEmptyStringSafe(texts, "");
    addNonEmptyStringSafe(texts, std::nullopt);
    addNonEmptyStringSafe(texts, "a");
    EXPECT_EQ(texts, std::vector<std::string>{"a"});
}

TEST(ColorMixing, MixesEveryComponentIncludingAlphaWithoutClamping) {
    // Each component moves by the given fraction towards the other colour: red goes 1 + 0.4 * (0 -
    // 1) = 0.6, while alpha stays 1 because both colours are opaque.
    EXPECT_EQ(mixedBy(Color::red(), 0.4, Color::black()), Color::rgb(0.6, 0, 0, 1));
    EXPECT_DOUBLE_EQ(mixedBy(Color::red(), 0.5, Color::clear()).a, 0.5);
    EXPECT_EQ(mixedBy(Color::red(), 0, Color::blue()), Color::red());
    EXPECT_EQ(mixedBy(Color::red(), 1, Color::blue()), Color::blue());
    // A negative fraction moves away from the second colour: 0.5 - 1 * (1 - 0.5) = 0.
    EXPECT_DOUBLE_EQ(mixedBy(Color::white(0.5), -1, Color::white(1)).r, 0);
}

} // namespace
} // namespace payment
