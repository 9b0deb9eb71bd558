/*
 * Checks that slide show records survive a round trip through their fixtures and that a
 * configuration picks the right slide show for an image size and a locale. The selection test
 * works from a table in which each row names the source that should answer. It fetches the
 * expected object straight from that source and compares it with what the configuration returns.
 * Those are shared pointers, so the lookups have to hand out the same object and not an equal
 * copy.
 */
#include "payment/model/KLVSlideShowConfiguration.h"

#include "payment/model/tests/RecordFixtureCase.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::Size;
using testing::fixtureJson;

TEST(SlideShowTest, ReadsAndWritesTheFixtures) {
    const testing::RecordFixtureCase cases[] = {
        {"configuration_broken_set.json", KLVSlideShowConfiguration::recordClass()},
        {"slide.json", KLVSlideShowSlide::recordClass()},
        {"slide_without_background.json", KLVSlideShowSlide::recordClass()},
    };
    for (const auto& c : cases) {
        testing::expectFixtureRoundTrip("slideshow", c);
    }
}

struct ChoiceCase {
    const char* name;
    Size size;
    std::optional<Locale> locale;
    // Index of the localized set that answers, -1 for the fallback set, -2 for none.
    int from;
};

TEST(SlideShowTest, PicksTheSlideShowForSizeAndLocale) {
    // For 320 x 568 and de-DE the answer comes from set 2, because the sets before it do not
    // qualify. At 768 x 1024, en-GB gets the fallback while fr-FR gets nothing, as the fallback
    // has a locale list of its own.
    const ChoiceCase cases[] = {
        {"first set that has the size", {768, 1024}, Locale{"de", "AT"}, 0},
        {"set without the size is passed over", {320, 568}, Locale{"de", "DE"}, 2},
        {"empty locale list supports nobody", {320, 568}, Locale{"fr", "FR"}, -2},
        {"fallback when no set has it", {768, 1024}, Locale{"en", "GB"}, -1},
        {"fallback only for its locales", {768, 1024}, Locale{"fr", "FR"}, -2},
        {"tags compare exactly", {768, 1024}, Locale{"de", "de"}, -2},
        {"sizes compare exactly", {320, 567.5}, Locale{"de", "DE"}, -2},
        {"no locale, no slideshow", {768, 1024}, std::nullopt, -2},
    };
    auto config =
        KLVSlideShowConfiguration::initWithJson(fixtureJson("slideshow", "configuration.json"));
    ASSERT_NE(config, nullptr);
    auto sets = config->slideShowLocalizations();
    // The table indexes up to set 2, so the count has to hold before the loop runs.
    ASSERT_EQ(sets.size(), 3u);
    for (const ChoiceCase& c : cases) {
        std::shared_ptr<KLVSlideShow> expected;
        if (c.from >= 0) {
            expected = sets[static_cast<size_t>(c.from)]->slideShowForImageSize(c.size);
        } else if (c.from == -1) {
            expected = config->fallbackSlideShowForImageSize(c.size);
        }
        EXPECT_EQ(config->slideShowForImageSize(c.size, c.locale), expected) << c.name;
        // Without this check, a row whose source gave null would match a null answer and pass
        // unnoticed.
        EXPECT_EQ(expected == nullptr, c.from == -2) << c.name;
    }
    auto german = config->slideShowForImageSize({768, 1024}, Locale{"de", "DE"});
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->slides().at(0)->imageResourceBackground()->urlString(),
              "https://cdn.example/de-bg.png");
}

TEST(SlideShowTest, ASetWithoutLocalesServesEveryLocale) {
    auto config = KLVSlideShowConfiguration::initWithJson(
        fixtureJson("slideshow", "configuration_everywhere.json"));
    ASSERT_NE(config, nullptr);
    // An absent locale list serves everyone, whereas the empty list in the table above serves
    // nobody.
    EXPECT_EQ(config->slideShowLocalizations().at(0)->supportedLocaleTags(), std::nullopt);
    EXPECT_NE(config->slideShowForImageSize({320, 568}, Locale{"ja", "JP"}), nullptr);
    // With no fallback for this size, the ja-JP answer above can only have come from the localized
    // set.
    EXPECT_EQ(config->fallbackSlideShowForImageSize({320, 568}), nullptr);
    EXPECT_EQ(KLVSlideShow().imageSize(), Size{});
}

} // namespace
} // namespace payment
