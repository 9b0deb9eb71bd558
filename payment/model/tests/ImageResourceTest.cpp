/*
 * Checks which of an image's addresses is chosen for the main screen's scale, and that the chosen
 * text becomes a URL. The main screen is shared state: addressAt sets it before asking for the
 * address, and the first test puts phone568 back once its cases are done.
 */
#include "payment/model/KLVJSImageResource.h"

#include "platform/ui/MainScreen.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::ui::DeviceProfile;

namespace {
std::optional<std::string> addressAt(const char* json, double scale) {
    DeviceProfile screen = DeviceProfile::phone568();
    screen.scale = scale;
    platform::ui::setMainScreen(screen);
    auto resource = KLVJSImageResource::initWithJson(Json::parse(json));
    return resource ? resource->urlString() : std::nullopt;
}
} // namespace

TEST(ImageResource, ChoosesByScreenScale) {
    struct Case {
        const char* json;
        double scale;
        const char* expected;
    };
    // With 1x and 3x present, scale 2 gives "a1", not the larger "a3". An empty 2x counts as
    // absent, and 1.5 also falls back to 1x.
    const Case cases[] = {
        {R"({"1x":"a1"})", 1, "a1"},
        {R"({"1x":"a1"})", 3, "a1"},
        {R"({"1x":"a1","3x":"a3"})", 3, "a3"},
        {R"({"1x":"a1","3x":"a3"})", 2, "a1"},
        {R"({"1x":"a1","2x":""})", 2, "a1"},
        {R"({"1x":"a1","2x":"a2"})", 2, "a2"},
        {R"({"1x":"a1","2x":"a2"})", 1.5, "a1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addressAt(c.json, c.scale), c.expected) << c.json << " @" << c.scale;
    }
    EXPECT_EQ(addressAt("{}", 2), std::nullopt);
    platform::ui::setMainScreen(DeviceProfile::phone568());
}

TEST(ImageResource, UrlOnlyForAnAddress) {
    auto resource = KLVJSImageResource::initWithJson(Json::parse(R"({"1x":"https://x/y.png"})"));
    platform::ui::setMainScreen(DeviceProfile::phone568());
    ASSERT_TRUE(resource->url());
    EXPECT_EQ(resource->url()->absoluteString(), "https://x/y.png");
    EXPECT_FALSE(KLVJSImageResource::initWithJson(Json::object())->url());
    // Sizes the input left out are written as empty strings.
    EXPECT_EQ(resource->proxyForJson(), Json::parse(R"({"1x":"https://x/y.png","2x":"","3x":""})"));
}
