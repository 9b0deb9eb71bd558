/*
 * Turns a style number into a button's look. The number picks a row of a constant table; the row's
 * colour numbers go through colorForStyle() for each control state, and its other fields set the
 * layer and the title font.
 */
#include "payment/NRVUIElements/KLVButton.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"

#include <array>

namespace payment {

namespace {

struct ButtonLook {
    KLVColorStyle background;
    KLVColorStyle title;
    KLVColorStyle border;
    bool boldFont;
    double cornerRadius;
    double borderWidth;
};

// The style is the index, and colour 0 means none. Style 2 is {0, 23, 23, true, 4, 2}: no
// background, title and border in colour 23, bold font, corner radius 4, border 2 wide.
constexpr std::array<ButtonLook, 9> looks{{
    {0, 23, 0, true, 4, 0},
    {23, 7, 0, true, 4, 0},
    {0, 23, 23, true, 4, 2},
    {3, 18, 0, false, 4, 0},
    {9, 6, 0, true, 4, 0},
    {0, 9, 9, true, 4, 2},
    {2, 18, 0, true, 0, 0},
    {1, 8, 0, true, 0, 0},
    {23, 7, 0, true, 0, 0},
}};
constexpr ButtonLook unknownLook{0, 0, 0, true, 4, 2};

constexpr std::array<ControlStateBits, 4> statesInOrder{
    kControlStateNormal, kControlStateHighlighted, kControlStateSelected, kControlStateDisabled};

} // namespace

std::shared_ptr<KLVButton> KLVButton::buttonWithStyle(KLVButtonStyle style) {
    auto button = platform::ui::make<KLVButton>();
    button->setStyle(style);
    return button;
}

void KLVButton::setStyle(KLVButtonStyle style) {
    if (style == style_) {
        return;
    }
    style_ = style;
    // The style is unsigned, so the upper bound is the only test needed: 8 is the last row, 9 gets
    // unknownLook.
    const ButtonLook& look = style < looks.size() ? looks[style] : unknownLook;
    for (ControlStateBits state : statesInOrder) {
        setBorderColor(colorForStyle(look.border, state), state);
        setTitleColor(colorForStyle(look.title, state), state);
        setBackgroundColor(colorForStyle(look.background, state), state);
    }
    layer().setCornerRadius(look.cornerRadius);
    layer().setBorderWidth(look.borderWidth);
    titleLabel().setShadowOffset({0, 0});
    titleLabel().setShadowColor(std::nullopt);
    setTitleLabelFont(look.boldFont ? KelvoFont::kelvoButtonBoldFontOfSize(18)
                                    : KelvoFont::kelvoButtonFontOfSize(18));
}

} // namespace payment
