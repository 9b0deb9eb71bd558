/*
 * Builds text shadows as plain values and sets a default shadow directly on labels; the shorter
 * forms fill in a colour or an offset and call the fuller ones.
 */
#include "payment/NRVUIElements/KelvoShadow.h"

namespace payment {

using platform::ui::Color;
using platform::ui::Size;

KelvoShadow KelvoShadow::kelvoShadowWithColor(std::optional<Color> color, Size offset) {
    return {color, offset, 0};
}

KelvoShadow KelvoShadow::kelvoShadowWithColor(std::optional<Color> color) {
    return kelvoShadowWithColor(color, {0, -1});
}

// Style 0 or one above 24 still gives a shadow value, with offset (0, -1) but no colour.
KelvoShadow KelvoShadow::kelvoShadowForStyle(KLVColorStyle style) {
    return kelvoShadowWithColor(colorForStyle(style));
}

void klv_setDefaultShadowWithColor(platform::ui::Label& label, const Color& color) {
    label.setShadowOffset({0, 1});
    label.setShadowColor(color);
}

void klv_setDefaultShadow(platform::ui::Label& label) {
    klv_setDefaultShadowWithColor(label, Color::whiteColor());
}

} // namespace payment
