#include "payment/NRVUIElements/KLVColorStyle.h"

#include <array>

namespace payment {

namespace {

using platform::ui::Color;

// Components 0..255; a negative red marks "same as the normal colour", alpha in the last field.
// The blue of the package's buttons and the red of its warning buttons are darkened so that
// white titles on them, and they as titles on white, read at 4.5:1. The orange of refused input
// and warnings and the grey of a number not yet valid are darkened, hue kept, to read at 4.5:1
// on white and on the light grey of the package's screens. Pressed titles darken: the orange's
// pressed variant as the red's does, and style 21's (a pressed link on the screens' grey) to the
// lightest of its greys that reads at 4.5:1 there.
struct Rgba {
    double r, g, b, a = 1;
};
constexpr Rgba normal{-1, 0, 0};
constexpr Rgba white{255, 255, 255};

struct StyleRow {
    Rgba color;
    Rgba pressed;
    Rgba disabled;
};

constexpr Rgba c(double r, double g, double b, double a = 1) {
    return {r, g, b, a};
}

constexpr std::array<StyleRow, 24> rows{{
    {c(71, 73, 77), c(58, 59, 63), normal}, // 1
    {c(247, 247, 247), white, normal},      // 2
    {c(229, 229, 229), c(186, 186, 182), c(227, 227, 227)},
    {c(22, 22, 29), normal, normal},
    {c(229, 229, 229), normal, normal}, // 5
    {white, white, c(252, 203, 202)},
    {white, white, c(148, 227, 255)},
    {c(247, 247, 247), normal, c(247, 247, 247, 0.2)},
    {c(200, 48, 45), c(170, 36, 33), c(241, 157, 155)},
    {c(199, 72, 0), c(169, 61, 0), normal}, // 10
    {c(0, 223, 8), normal, normal},
    {c(235, 192, 0), normal, normal},
    {c(102, 198, 130), normal, normal},
    {c(0, 110, 149), normal, normal},
    {c(246, 82, 79), normal, normal}, // 15
    {c(246, 82, 79), normal, normal},
    {c(229, 229, 229), normal, normal},
    {c(71, 73, 77), normal, c(196, 196, 196)},
    {c(112, 113, 115), normal, normal},
    {c(247, 247, 247), white, c(229, 229, 229)}, // 20
    {c(229, 229, 229), c(113, 113, 111), c(227, 227, 227)},
    {c(71, 73, 77), normal, c(196, 196, 196)},
    {c(0, 119, 163), c(0, 98, 134), c(0, 119, 163, 0.6)},
    {c(71, 73, 77), normal, normal},
}};

Color toColor(const Rgba& v) {
    return Color::rgb(v.r / 255, v.g / 255, v.b / 255, v.a);
}

const StyleRow* row(KLVColorStyle style) {
    return style >= 1 && style <= rows.size() ? &rows[style - 1] : nullptr;
}

} // namespace

std::optional<Color> colorForStyle(KLVColorStyle style) {
    const StyleRow* r = row(style);
    if (!r) {
        return std::nullopt;
    }
    return toColor(r->color);
}

std::optional<Color> colorForStyle(KLVColorStyle style, ControlStateBits state) {
    const StyleRow* r = row(style);
    if (!r) {
        return std::nullopt;
    }
    const Rgba* variant = &r->color;
    if (state & (kControlStateHighlighted | kControlStateSelected)) {
        variant = &r->pressed;
    } else if (state & kControlStateDisabled) {
        variant = &r->disabled;
    }
    return toColor(variant->r < 0 ? r->color : *variant);
}

Color tintColor() {
    return toColor(rows[22].color);
}

} // namespace payment
