// The colour style table with its pressed and disabled variants, and the shadow factories.
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoShadow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace payment {
namespace {

using platform::ui::Color;

struct Rgb {
    int r, g, b;
    double a = 1;
};

void expectColor(const std::optional<Color>& color, Rgb want, const std::string& what) {
    ASSERT_TRUE(color.has_value()) << what;
    EXPECT_EQ(std::lround(color->r * 255), want.r) << what;
    EXPECT_EQ(std::lround(color->g * 255), want.g) << what;
    EXPECT_EQ(std::lround(color->b * 255), want.b) << what;
    EXPECT_DOUBLE_EQ(color->a, want.a) << what;
}

TEST(ColorStyle, VariantsFollowTheStateWithPressedBeforeDisabled) {
    const ControlStateBits pressed = kControlStateHighlighted;
    struct Case {
        KLVColorStyle style;
        ControlStateBits state;
        Rgb color;
    };
    for (Case c : {
             Case{24, kControlStateNormal, {71, 73, 77}},
             Case{23, kControlStateNormal, {0, 119, 163}},
             Case{23, kControlStateDisabled, {0, 119, 163, 0.6}},
             Case{23, kControlStateHighlighted | kControlStateDisabled, {0, 98, 134}},
             Case{23, kControlStateSelected, {0, 98, 134}},
             Case{20, kControlStateDisabled, {229, 229, 229}},
             Case{20, pressed, {255, 255, 255}},
             Case{8, kControlStateDisabled, {247, 247, 247, 0.2}},
             Case{24, pressed, {71, 73, 77}},
             Case{24, kControlStateDisabled, {71, 73, 77}},
             Case{1, pressed, {58, 59, 63}},
             Case{1, kControlStateDisabled, {71, 73, 77}},
             Case{3, pressed, {186, 186, 182}},
             Case{3, kControlStateDisabled, {227, 227, 227}},
             Case{6, kControlStateDisabled, {252, 203, 202}},
             Case{7, kControlStateDisabled, {148, 227, 255}},
             Case{9, pressed, {170, 36, 33}},
             Case{9, kControlStateDisabled, {241, 157, 155}},
             Case{18, kControlStateDisabled, {196, 196, 196}},
             Case{22, pressed, {71, 73, 77}},
             Case{14, kControlStateNormal, {0, 110, 149}},
             Case{19, kControlStateNormal, {163, 164, 166}},
         }) {
        expectColor(colorForStyle(c.style, c.state), c.color,
                    "style " + std::to_string(c.style) + " state " + std::to_string(c.state));
    }
}

TEST(ColorStyle, StylesOutsideOneToTwentyFourHaveNoColourInAnyState) {
    for (KLVColorStyle style : {0u, 25u, 30u, 4000000000u}) {
        EXPECT_FALSE(colorForStyle(style)) << style;
        for (ControlStateBits state : {kControlStateNormal, kControlStateHighlighted,
                                       kControlStateDisabled, kControlStateSelected, 7u}) {
            EXPECT_FALSE(colorForStyle(style, state)) << style << " " << state;
        }
    }
    EXPECT_EQ(tintColor(), colorForStyle(23));
}

TEST(ColorStyle, ShadowsComeWithTheirOffsets) {
    auto shadow = KelvoShadow::kelvoShadowForStyle(1);
    expectColor(shadow.color, {71, 73, 77}, "style 1 shadow");
    EXPECT_EQ(shadow.offset, (platform::ui::Size{0, -1}));
    EXPECT_EQ(shadow.blurRadius, 0);
    EXPECT_FALSE(KelvoShadow::kelvoShadowForStyle(0).color);

    platform::ui::Label label;
    klv_setDefaultShadow(label);
    EXPECT_EQ(label.shadowColor(), Color::whiteColor());
    EXPECT_EQ(label.shadowOffset(), (platform::ui::Size{0, 1}));
}

} // namespace
} // namespace payment
