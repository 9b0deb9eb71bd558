// The package bundle's texts and images: localised pictures first, keys for missing texts,
// nothing at all without a bundle.
#include "payment/NRVUIElements/KLVAppearance.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/ui/GraphicsContext.h"

#include <gtest/gtest.h>

#include <fstream>

namespace payment {
namespace {

namespace fs = std::filesystem;
using platform::Bundle;
using platform::ui::Color;
using platform::ui::Image;

// Encodes a 2 by 2 picture at scale 1 in one flat colour, so a single pixel is enough to tell
// pictures apart. The parent folder is made first because an output stream does not create missing
// folders; this is also how de.lproj comes into being.
void writePNG(const fs::path& file, const Color& color) {
    fs::create_directories(file.parent_path());
    auto image = Image::render({2, 2}, 1, [&](platform::ui::GraphicsContext& ctx) {
        cairo_set_source_rgb(ctx.cairo(), color.r, color.g, color.b);
        cairo_paint(ctx.cairo());
    });
    auto png = image->pngData();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// A null image counts as not red, so an EXPECT_FALSE on this passes for a missing picture too and
// needs a separate null check beside it.
bool isRed(const Image::Ptr& image) {
    return image && image->pixelAt(0, 0).r == 255 && image->pixelAt(0, 0).b == 0;
}

struct LocalisedBundle : ::testing::Test {
    platform::test::TempDir dir;

    // The folders differ on purpose: onlyGerman exists only under de.lproj, both exists there in
    // red and at the root in blue, and en.lproj holds texts but no pictures.
    void SetUp() override {
        writePNG(dir / "de.lproj/onlyGerman.png", Color::red());
        writePNG(dir / "de.lproj/both.png", Color::red());
        writePNG(dir / "both.png", Color::blue());
        fs::create_directories(dir / "en.lproj");
        // The temporary stream closes at the end of the statement, so the texts are on disk before
        // a test builds its Bundle.
        std::ofstream(dir / "en.lproj/KLVSharedLocalizable.strings") << "\"Hello\" = \"Hi\";\n";
    }
};

TEST_F(LocalisedBundle, TheFirstPreferredLanguageFolderAloneIsTriedBeforeTheRoot) {
    Bundle german(dir.path(), {"de", "en"});
    Bundle english(dir.path(), {"en", "de"});
    EXPECT_EQ(preferredLocalization(german), "de");
    EXPECT_TRUE(isRed(kelvoSharedImageNamed("onlyGerman", &german)));
    EXPECT_TRUE(isRed(kelvoSharedImageNamed("onlyGerman.png", &german)));
    // The picture does exist under de.lproj and "de" is this bundle's second language, so null
    // shows that the search goes from en.lproj straight to the root.
    EXPECT_EQ(kelvoSharedImageNamed("onlyGerman", &english), nullptr)
        << "no second language is tried";
    EXPECT_TRUE(isRed(kelvoSharedImageNamed("both", &german))) << "the localised one wins";
    EXPECT_FALSE(isRed(kelvoSharedImageNamed("both", &english)));
    // Together with the line above this proves that the blue root picture was found, since isRed
    // is also false for null.
    EXPECT_NE(kelvoSharedImageNamed("both", &english), nullptr);
    EXPECT_EQ(kelvoSharedImageNamed("both", &german), kelvoSharedImageNamed("both", &german))
        << "pictures are cached";
}

TEST_F(LocalisedBundle, AMissingTextIsItsKey) {
    Bundle english(dir.path(), {"en"});
    EXPECT_EQ(KLVSharedLocalizedString("Hello", &english), "Hi");
    EXPECT_EQ(KLVSharedLocalizedString("ConnectionErrorAlertTitle", &english),
              "ConnectionErrorAlertTitle");
    // An absent key stays absent; the fallback to the key needs a key to return.
    EXPECT_EQ(KLVSharedLocalizedString(std::optional<std::string>()), std::nullopt);
}

TEST(SharedResources, WithoutABundleEveryTextIsItsKeyAndThereAreNoImages) {
    EXPECT_EQ(KLVSharedLocalizedString("PinPlusSetupSucessReaderMessage", nullptr),
              "PinPlusSetupSucessReaderMessage");
    EXPECT_EQ(kelvoSharedImageNamed("anything", nullptr), nullptr);
}

TEST(SharedResources, ThePackageBundleIsOneObjectWithTheEnginesTexts) {
    const Bundle* bundle = KLVSharedResourcesBundle();
    ASSERT_NE(bundle, nullptr);
    // Compares addresses: repeated calls must hand out the same bundle.
    EXPECT_EQ(KLVSharedResourcesBundle(), bundle);
    for (const char* key : {"kelvo_tipping_tip_added", "kelvo_tipping_signature_including_tip_hint",
                            "PinPlusSetupSucessReaderMessage", "ZUDCartVC_CheckoutButtonTitle"}) {
        std::string text = KLVSharedLocalizedString(std::string(key));
        EXPECT_FALSE(text.empty()) << key;
        // A missing entry would come back as its key, so a text that differs from the key proves
        // the package has an entry for it.
        EXPECT_NE(text, key);
    }
    EXPECT_NE(KLVSharedLocalizedString(std::string("kelvo_tipping_tip_added")).find("%@"),
              std::string::npos)
        << "the engine fills in the tip";
}

TEST(SharedResources, TheGenericBackItemIsTitledBackWithoutAnAction) {
    auto item = nrvGenericBackItem();
    EXPECT_EQ(item->title(), "Back");
    EXPECT_EQ(item->style(), platform::ui::BarButtonItemStyle::Bordered);
}

} // namespace
} // namespace payment
