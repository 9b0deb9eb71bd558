// Template images take the tint of what shows them; plain images keep their own colours.
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Opaque black has 0 in every colour channel, so any colour found later must come from a tint.
Image::Ptr blackSquare() {
    return Image::render({10, 10}, 1, [](GraphicsContext& ctx) {
        cairo_set_source_rgb(ctx.cairo(), 0, 0, 0);
        cairo_paint(ctx.cairo());
    });
}

// Taking the centre from the decoded size makes this work at any snapshot scale. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
Image::Pixel middle(HeadlessHost& host, View& view) {
    auto png = Image::fromPNG(host.snapshotPNG(view));
    EXPECT_TRUE(png.ok());
    return (*png)->pixelAt((*png)->pixelWidth() / 2, (*png)->pixelHeight() / 2);
}

TEST(TemplateImage, IsDrawnInTheTintOfItsViewOrButton) {
    HeadlessHost host;
    auto plain = make<ImageView>(blackSquare());
    plain->setFrame({0, 0, 10, 10});
    EXPECT_EQ(middle(host, *plain).b, 0);

    auto shape = make<ImageView>(blackSquare()->asTemplate());
    shape->setFrame({0, 0, 10, 10});
    EXPECT_EQ(middle(host, *shape).b, 255) << "the default tint";
    shape->setTintColor(Color::red());
    EXPECT_EQ(middle(host, *shape).r, 255);

    auto button = make<Button>(ButtonType::Custom);
    button->setImage(blackSquare()->asTemplate());
    button->setTintColor(Color::rgb(0, 1, 0));
    button->setFrame({0, 0, 40, 40});
    // The button is in no window, so it is laid out by hand to place its image before the middle
    // is read.
    button->layoutIfNeeded();
    auto pixel = middle(host, *button);
    EXPECT_EQ(pixel.g, 255);
    EXPECT_EQ(pixel.r, 0);
    // Every blackSquare call draws a new image, so this shows that an image is plain until
    // asTemplate is used.
    EXPECT_FALSE(blackSquare()->isTemplate());
}

} // namespace
} // namespace platform::ui
