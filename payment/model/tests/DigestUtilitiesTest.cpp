/*
 * Checks text digests, the hash value record, two-decimal amounts and image scaling against fixed
 * expectations. The digest tests compare the free functions with published vectors and then with
 * HashValue, so both routes to a digest must agree. Hash values are also sent through their JSON
 * archive and back. The scaling tests draw a plain blue picture, scale it and look at pixel sizes,
 * which depend on the process-wide main screen that their fixture sets before each test and resets
 * afterwards.
 */
#include "payment/model/Decimal.h"
#include "payment/model/HashValue.h"
#include "payment/model/ImageScaling.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/MainScreen.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::DeviceProfile;
using platform::ui::Image;

struct DigestCase {
    const char* text;
    const char* md5;
    const char* sha256;
};

TEST(DigestUtilitiesTest, TextDigestsAreLowerCaseHexOfTheUtf8Bytes) {
    // The last text holds two-byte UTF-8 sequences, so a digest taken over characters or another
    // encoding would differ. Its final e is written as \x65 because a hex escape takes in as many
    // hex digits as follow, and a plain e after \x9F would join it.
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"Gr\xC3\xBC\xC3\x9F\x65", "49c5f675b49037b6044b803ac9d1a6d7",
         "f83e039796c6453a10f5519e39fd113901572316a1a8ea07cb525d2801dfd074"},
    };
    for (const DigestCase& c : cases) {
        EXPECT_EQ(md5String(c.text), c.md5) << c.text;
        EXPECT_EQ(sha256String(c.text), c.sha256) << c.text;
    }
}

// One 32-byte buffer serves both types. MD5 takes the first 16 bytes, giving 32 hex digits, while
// SHA-256 takes all 32, giving 64. The type is part of equality, and hash() here equals eight of
// the 0xAB bytes.
TEST(DigestUtilitiesTest, HashValuesCompareByTypeAndBytes) {
    platform::Bytes bytes(32, 0xAB);
    auto md5 = HashValue::initWithBuffer(bytes, HashValueTypeMD5);
    auto sha = HashValue::initWithBuffer(bytes, HashValueTypeSHA256);
    ASSERT_TRUE(md5 && sha);
    EXPECT_NE(*md5, *sha);
    EXPECT_EQ(md5->description(), "abababababababababababababababab");
    EXPECT_EQ(sha->description().size(), 64u);
    EXPECT_EQ(md5->hash(), 0xABABABABABABABABull);
    EXPECT_EQ(md5->value()[16], 0) << "the rest of the buffer stays zero";

    // 2 is not an accepted type, so the result is nullopt even though the buffer is long enough.
    EXPECT_EQ(HashValue::initWithBuffer(bytes, 2), std::nullopt);
    EXPECT_EQ(HashValue::initWithBuffer(platform::Bytes(20, 1), HashValueTypeSHA256), std::nullopt)
        << "a short buffer is refused rather than read past its end";

    HashValue copy = *sha;
    EXPECT_EQ(copy, *sha);
    EXPECT_EQ(HashValue::sha256HashWithData(platform::bytesOf("abc")).description(),
              sha256String("abc"));
    EXPECT_EQ(HashValue::md5HashWithData(platform::bytesOf("abc")).description(), md5String("abc"));
}

// Both types go through the archive, since the type has to be stored beside the bytes for the copy
// to compare equal. Text that is not base64, a type sent as a string and an archive that is an
// array each give nullopt.
TEST(DigestUtilitiesTest, ArchivedValuesReadBackEqual) {
    for (HashValue original : {HashValue::md5HashWithData(platform::bytesOf("till")),
                               HashValue::sha256HashWithData(platform::bytesOf("till"))}) {
        Json archive = original.encodeWithCoder();
        EXPECT_TRUE(archive.contains("value") && archive.contains("type"));
        EXPECT_EQ(HashValue::initWithCoder(archive), original);
    }
    EXPECT_EQ(HashValue::initWithCoder(Json::parse(R"({"value": "not base64!", "type": 0})")),
              std::nullopt);
    EXPECT_EQ(HashValue::initWithCoder(Json::parse(R"({"value": "AAAA", "type": "0"})")),
              std::nullopt);
    EXPECT_EQ(HashValue::initWithCoder(Json::array()), std::nullopt);
}

TEST(DigestUtilitiesTest, AmountsHaveTwoDecimals) {
    // Short fractions are padded, so 3 becomes 3.00. The tie 0.125 gives 0.12 and not 0.13, so
    // replacing the rounding with half-up would break this row.
    const std::pair<const char*, const char*> cases[] = {
        {"12.5", "12.50"}, {"3", "3.00"}, {"0.125", "0.12"}, {"-4.1", "-4.10"}};
    for (const auto& [amount, text] : cases) {
        EXPECT_EQ(Decimal::parse(amount)->stringValueTwoDecimalDigits(), text) << amount;
    }
}

// Width and height are in points; the bitmap has scale times as many pixels each way, so 300 by
// 300 at scale 2 is 600 by 600 pixels.
Image::Ptr solidImage(double width, double height, double scale) {
    return Image::render({width, height}, scale, [&](platform::ui::GraphicsContext& context) {
        context.fillRect({0, 0, width, height}, platform::ui::Color{0, 0, 1, 1});
    });
}

class ImageScalingTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ui::setMainScreen(DeviceProfile::phone568()); }
    void TearDown() override { platform::ui::setMainScreen(DeviceProfile{}); }
};

struct FitCase {
    const char* name;
    double width, height, scale;
    int pixelWidth, pixelHeight;
};

TEST_F(ImageScalingTest, FitsIntoTheBoxInPixels) {
    // The smaller of the two box ratios wins. For 1000 by 500 in a 600 by 800 box they are 0.6 and
    // 1.6, so the result is 600 by 300.
    const FitCase cases[] = {
        {"large photo halves", 1200, 1600, 1, 600, 800},
        {"small picture doubles", 300, 300, 1, 600, 600},
        {"wide picture is bound by width", 1000, 500, 1, 600, 300},
        {"picture at screen scale doubles its points", 300, 300, 2, 600, 600},
    };
    for (const FitCase& c : cases) {
        auto source = solidImage(c.width, c.height, c.scale);
        auto fitted = webservice_imageScaledToAspectFitSize(*source, {600, 800});
        ASSERT_NE(fitted, nullptr) << c.name;
        EXPECT_EQ(fitted->pixelWidth(), c.pixelWidth) << c.name;
        EXPECT_EQ(fitted->pixelHeight(), c.pixelHeight) << c.name;
        // The centre pixel must be blue, which shows that the picture was drawn and not just a
        // bitmap of the right size allocated.
        EXPECT_EQ(fitted->pixelAt(c.pixelWidth / 2, c.pixelHeight / 2).b, 255) << c.name;
    }
}

TEST_F(ImageScalingTest, ReusesABitmapOfTheRightSizeAndRefusesNoSize) {
    // 150 by 100 points at scale 2 is already a 300 by 200 pixel bitmap, which is what factor 2
    // asks for. The surface is therefore shared, and only the scale changes to 1.
    auto retina = solidImage(150, 100, 2);
    auto same = webservice_imageScaledByFactor(*retina, 2);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->surface(), retina->surface());
    EXPECT_EQ(same->scale(), 1);

    EXPECT_EQ(webservice_imageScaledByFactor(*retina, 0), nullptr);
    EXPECT_EQ(webservice_imageScaledByFactor(*retina, -1), nullptr);
}

} // namespace
} // namespace payment
