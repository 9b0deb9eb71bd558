// The colour style table with its pressed and disabled variants, and the shadow factories.
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoShadow.h"
#include "platform/ui/ColorContrast.h"

#include <gtest/gtest.h>

#include <cmath>

namespace payment {
namespace {

using platform::ui::Color;

// Pins the colour table by value, then checks that text colours keep enough contrast on their
// backgrounds, and that unknown styles give no colour. Expected colours are written as 0 to 255
// components with an alpha from 0 to 1, and expectColor() converts the stored fractions to match.
// The table tests go through colorForStyle(), which takes a style and state bits and returns an
// optional colour. The last test covers the shadow helpers, which pair a colour with an offset.
struct Rgb {
    int r, g, b;
    double a = 1;
};

void expectColor(const std::optional<Color>& color, Rgb want, const std::string& what) {
    // ASSERT leaves this helper before the empty optional is dereferenced; the calling test goes
    // on to its next case.
    ASSERT_TRUE(color.has_value()) << what;
    // Rounding matters: a component stored as 71/255 may come back as slightly less than 71, and
    // plain truncation would make it 70.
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
    // Style 23 shows the order of the states: disabled alone is the base colour at alpha 0.6, but
    // highlighted and disabled together give the opaque pressed colour 0, 98, 134. Selected gives
    // that same colour. Style 24 has one colour in all three states listed, and style 1 changes
    // when pressed but not when disabled, so a variant is optional.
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
             Case{19, kControlStateNormal, {112, 113, 115}},
             Case{10, kControlStateNormal, {199, 72, 0}},
             Case{10, pressed, {169, 61, 0}},
             Case{21, pressed, {113, 113, 111}},
         }) {
        expectColor(colorForStyle(c.style, c.state), c.color,
                    "style " + std::to_string(c.style) + " state " + std::to_string(c.state));
    }
}

// Every style the screens write text in, on each colour they write it on: white fields and cells,
// the light grey of style 2 behind screens, and the blue of a selected tip; a pressed title in its
// pressed variant. A text colour made lighter, or a new use of a style for text, belongs here and
// must read at 4.5:1.
TEST(ColorStyle, TextStylesReadAtFourAndAHalfToOneOnWhatTheyAreWrittenOn) {
    struct Use {
        KLVColorStyle text;
        KLVColorStyle under;
        const char* where;
        // Applies to the text alone; the background is looked up in its normal state even when the
        // text is pressed.
        ControlStateBits state = kControlStateNormal;
    };
    constexpr KLVColorStyle white = 6;
    constexpr ControlStateBits pressed = kControlStateHighlighted;
    for (Use use : {
             Use{18, white, "labels, fields and cells"},
             Use{18, 2, "labels on the screens' grey"},
             Use{19, white, "a phone number not yet valid"},
             Use{19, 2, "a phone number not yet valid, on the screens' grey"},
             Use{10, white, "refused input, a red form button, a reader not found"},
             Use{10, 2, "a reader not found, on the screens' grey"},
             Use{23, white, "tinted titles"},
             Use{20, 23, "a selected tip"},
             Use{23, white, "a form button, pressed", pressed},
             Use{23, 2, "a form button, pressed, on the screens' grey", pressed},
             Use{10, white, "a red form button, pressed", pressed},
             Use{10, 2, "a red form button, pressed, on the screens' grey", pressed},
             Use{21, 2, "\"Forgot your password?\", pressed", pressed},
         }) {
        // A style without a colour becomes clear here, so the loop can go on to the contrast check
        // without reading an empty optional.
        Color text = colorForStyle(use.text, use.state).value_or(Color::clear());
        Color under = colorForStyle(use.under).value_or(Color::clear());
        // The message names both styles, the state and the place, so a failure points to the
        // pairing that a colour change broke.
        EXPECT_GE(platform::ui::contrastRatio(text, under), 4.5)
            << "style " << use.text << " state " << use.state << " on style " << use.under << ": "
            << use.where;
    }
}

TEST(ColorStyle, StylesOutsideOneToTwentyFourHaveNoColourInAnyState) {
    // 0 and 25 sit right outside the valid range of 1 to 24; the very large number checks that a
    // style is not wrapped or narrowed into it.
    for (KLVColorStyle style : {0u, 25u, 30u, 4000000000u}) {
        EXPECT_FALSE(colorForStyle(style)) << style;
        // The raw value 7 joins the named states, so a combination of bits must not find a colour
        // for an unknown style either.
        for (ControlStateBits state : {kControlStateNormal, kControlStateHighlighted,
                                       kControlStateDisabled, kControlStateSelected, 7u}) {
            EXPECT_FALSE(colorForStyle(style, state)) << style << " " << state;
        }
    }
    // The tint is tied to style 23, so changing that style's colour also changes tinted titles and
    // borders.
    EXPECT_EQ(tintColor(), colorForStyle(23));
}

TEST(ColorStyle, ShadowsComeWithTheirOffsets) {
    auto shadow = KelvoShadow::kelvoShadowForStyle(1);
    expectColor(shadow.color, {71, 73, 77}, "style 1 shadow");
    // A negative height puts the shadow one point above, while the default label shadow below goes
    // one point under the text.
    EXPECT_EQ(shadow.offset, (platform::ui::Size{0, -1}));
    EXPECT_EQ(shadow.blurRadius, 0);
    // Style 0 has no colour, so the shadow comes back with an empty colour instead of failing.
    EXPECT_FALSE(KelvoShadow::kelvoShadowForStyle(0).color);

    platform::ui::Label label;
    klv_setDefaultShadow(label);
    EXPECT_EQ(label.shadowColor(), Color::whiteColor());
    EXPECT_EQ(label.shadowOffset(), (platform::ui::Size{0, 1}));
}

} // namespace
} // namespace payment
