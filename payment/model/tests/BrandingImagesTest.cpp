/*
 * Checks how a co-branding logo is chosen for a place in the app and for the device's screen, and
 * how the logo sets are read from JSON. The lookup takes the decoded sets and a usage number,
 * consults the process-wide main screen and remembers the addresses it finds. Tests therefore set
 * the screen before asking and use a new lookup where an earlier answer must not count.
 */
#include "payment/model/CobrandingLogoLookup.h"
#include "payment/model/KLVJSCobrandingImageWrapper.h"
#include "payment/model/RecordArray.h"

#include "payment/model/tests/FixtureFile.h"

#include "platform/ui/MainScreen.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::DeviceProfile;
using Sets = std::vector<std::shared_ptr<KLVJSCobrandingImageWrapper>>;

// The JSON is a named local because arrayWithJson takes it by pointer.
Sets logoSets() {
    Json json = testing::fixtureJson("branding", "logo_sets.json");
    return arrayWithJson<KLVJSCobrandingImageWrapper>(&json);
}

// Works on its own copy of the profile, so a case can vary the scale and keep the other
// measurements.
DeviceProfile withScale(DeviceProfile profile, double scale) {
    profile.scale = scale;
    return profile;
}

class BrandingImagesTest : public ::testing::Test {
protected:
    // Puts the default screen back, since the setting would otherwise carry over into later tests.
    void TearDown() override { platform::ui::setMainScreen(DeviceProfile{}); }
};

struct LogoCase {
    const char* name;
    DeviceProfile screen;
    long usage;
    std::optional<std::string> url;
};

TEST_F(BrandingImagesTest, PicksTheLogoForThePlaceAndDevice) {
    const LogoCase cases[] = {
        {"tall phone, last set and last image win", DeviceProfile::phone568(), 3,
         "https://cdn.example/sig-558@2x.png"},
        {"short phone is 470 wide", DeviceProfile::phone480(), 3,
         "https://cdn.example/sig-470@2x.png"},
        {"tablet box is 500 by 396", DeviceProfile::tablet(), 3,
         "https://cdn.example/sig-tablet@2x.png"},
        {"scale 1 takes resolution 1", withScale(DeviceProfile::phone568(), 1), 3,
         "https://cdn.example/sig-558@1x.png"},
        {"no image of the screen's resolution", DeviceProfile::phone568(), 5, std::nullopt},
        {"login on a scale-1 phone", withScale(DeviceProfile::phone568(), 1), 5,
         "https://cdn.example/login@1x.png"},
        {"usage text compared exactly", DeviceProfile::phone568(), 4, std::nullopt},
        {"set without a box never matches", DeviceProfile::phone568(), 1, std::nullopt},
        {"usage outside the table", DeviceProfile::phone568(), 7, std::nullopt},
        {"usage 0", DeviceProfile::phone568(), 0, std::nullopt},
    };
    Sets sets = logoSets();
    ASSERT_EQ(sets.size(), 7u);
    for (const LogoCase& c : cases) {
        platform::ui::setMainScreen(c.screen);
        // A new lookup for this case: a remembered hit for usage 3 would answer the later screens
        // with the first one's logo.
        CobrandingLogoLookup lookup;
        EXPECT_EQ(lookup.urlStringForCoBrandingImageUsage(sets, c.usage), c.url) << c.name;
    }
}

TEST_F(BrandingImagesTest, RemembersHitsButNotMisses) {
    Sets sets = logoSets();
    CobrandingLogoLookup lookup;
    platform::ui::setMainScreen(DeviceProfile::phone568());
    EXPECT_EQ(lookup.urlStringForCoBrandingImageUsage(sets, 5), std::nullopt);
    ASSERT_TRUE(lookup.urlStringForCoBrandingImageUsage(sets, 3));

    // A hit is remembered by usage, not by screen: usage 3 still gives the phone's @2x logo on a
    // tablet at scale 1.
    platform::ui::setMainScreen(withScale(DeviceProfile::tablet(), 1));
    EXPECT_EQ(lookup.urlStringForCoBrandingImageUsage(sets, 3),
              "https://cdn.example/sig-558@2x.png");
    platform::ui::setMainScreen(withScale(DeviceProfile::phone568(), 1));
    // Usage 5 missed earlier on this phone. The miss was not kept, so the changed scale now finds
    // a logo.
    EXPECT_EQ(lookup.urlStringForCoBrandingImageUsage(sets, 5), "https://cdn.example/login@1x.png");
    // With no sets there is no logo, even for a usage with a remembered hit.
    EXPECT_EQ(lookup.urlStringForCoBrandingImageUsage({}, 3), std::nullopt);
}

TEST_F(BrandingImagesTest, UsageTextsAreComparedExactly) {
    const std::pair<std::optional<std::string>, KLVCobrandingImageUsage> cases[] = {
        {"shelf", KLVCobrandingImageUsageShelf},
        {"cart", KLVCobrandingImageUsageCart},
        {"signature", KLVCobrandingImageUsageSignature},
        {"signature_elv", KLVCobrandingImageUsageSignatureElv},
        {"login", KLVCobrandingImageUsageLogin},
        {"signature_elv_long", KLVCobrandingImageUsageSignatureElvLong},
        {"SHELF", KLVCobrandingImageUsageUnknown},
        {"", KLVCobrandingImageUsageUnknown},
        {std::nullopt, KLVCobrandingImageUsageUnknown},
    };
    for (const auto& [text, usage] : cases) {
        EXPECT_EQ(cobrandingImageUsageForString(text), usage) << text.value_or("(none)");
    }
}

TEST_F(BrandingImagesTest, MalformedSetsAreRefusedAndMistypedBoxesUnset) {
    Json sets = testing::fixtureJson("branding", "malformed_sets.json");
    EXPECT_EQ(KLVJSCobrandingImageWrapper::initWithJson(sets[0]), nullptr) << "image without url";
    EXPECT_EQ(KLVJSCobrandingImageWrapper::initWithJson(sets[1]), nullptr) << "without usage";
    EXPECT_EQ(KLVJSCobrandingImageWrapper::initWithJson(sets[2]), nullptr) << "without images";
    // A mistyped width unsets just that width; the set, its height and its usage survive.
    auto mistyped = KLVJSCobrandingImageWrapper::initWithJson(sets[3]);
    ASSERT_NE(mistyped, nullptr);
    EXPECT_EQ(mistyped->maxWidth(), std::nullopt);
    EXPECT_EQ(mistyped->maxHeight(), 200);
    EXPECT_EQ(mistyped->usage(), KLVCobrandingImageUsageCart);

    Json written = mistyped->proxyForJson();
    // An unset width is written as -1 rather than left out or sent as null.
    EXPECT_EQ(written["maxwidth"], -1);
    EXPECT_EQ(written["usage"], "cart");
    EXPECT_EQ(written["images"].size(), 1u);
}

} // namespace
} // namespace payment
