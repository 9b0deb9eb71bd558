/*
 * Paints a button's background, border and, on request, image tint from colours stored per control
 * state. The state setters and the colour setters taking a state lead to
 * updateColorsForCurrentControlState, which reduces the button's flags to one state and looks its
 * colours up. Code that edits the colour maps directly has to call that method itself or wait for
 * the next layout, which repaints too.
 */
#include "payment/NRVUIElements/NRVButton.h"

namespace payment {

using platform::ui::Color;
using platform::ui::ControlState;

namespace {

// Combined bits match no case and count as Normal.
ControlState platformState(ControlStateBits bits) {
    switch (bits) {
    case kControlStateHighlighted:
        return ControlState::Highlighted;
    case kControlStateDisabled:
        return ControlState::Disabled;
    case kControlStateSelected:
        return ControlState::Selected;
    default:
        return ControlState::Normal;
    }
}

// No colour removes the entry, so the state goes back to the normal colour instead of being
// painted clear.
void store(NRVButton::ColorMap& map, std::optional<Color> color, ControlStateBits state) {
    if (color) {
        map[state] = *color;
    } else {
        map.erase(state);
    }
}

// With only a normal blue stored, asking for highlighted gives blue; with nothing stored the
// result is empty and the caller paints clear.
std::optional<Color> forState(const NRVButton::ColorMap& map, ControlStateBits state) {
    auto it = map.find(state);
    if (it == map.end()) {
        it = map.find(kControlStateNormal);
    }
    return it == map.end() ? std::nullopt : std::optional(it->second);
}

} // namespace

NRVButton::NRVButton(platform::ui::ButtonType type)
    : Button(type), titleFont_(titleLabel().font()) {
    // Registered once for the button's life; the flag holds it back until setAction has been given
    // a "TouchInside" block.
    addAction(platform::ui::ControlEvent::TouchUpInside, [this](platform::ui::Control&) {
        if (touchInsideWired_) {
            doTouchUpInside();
        }
    });
}

void NRVButton::setBackgroundColor(std::optional<Color> color, ControlStateBits state) {
    store(backgroundColors_, color, state);
    updateColorsForCurrentControlState();
}

void NRVButton::setBorderColor(std::optional<Color> color, ControlStateBits state) {
    store(borderColors_, color, state);
    updateColorsForCurrentControlState();
}

std::optional<Color> NRVButton::borderColorForState(ControlStateBits state) const {
    auto it = borderColors_.find(state);
    // No fallback to normal here, unlike the lookup used for painting, so a caller can tell
    // whether the state has a colour of its own.
    return it == borderColors_.end() ? std::nullopt : std::optional(it->second);
}

ControlStateBits NRVButton::currentControlState() const {
    // The order of the checks settles overlaps: a button both selected and highlighted is painted
    // as selected.
    if (!isEnabled()) {
        return kControlStateDisabled;
    }
    if (isSelected()) {
        return kControlStateSelected;
    }
    return isHighlighted() ? kControlStateHighlighted : kControlStateNormal;
}

void NRVButton::updateColorsForCurrentControlState() {
    ControlStateBits state = currentControlState();
    if (adjustsImageTint_) {
        imageView().setTintColor(titleColor(platformState(state)));
    }
    // Names the base's version because the overload here stores a colour for a state, while this
    // call sets the one being shown.
    View::setBackgroundColor(forState(backgroundColors_, state).value_or(Color::clear()));
    // Without a border its colour is left alone; after giving the layer a width, an update is
    // needed for the stored colour to appear.
    if (layer().borderWidth() != 0) {
        layer().setBorderColor(forState(borderColors_, state).value_or(Color::clear()));
    }
}

void NRVButton::setTitleLabelFont(const platform::ui::Font& font) {
    if (font == titleFont_) {
        return;
    }
    titleFont_ = font;
    titleLabel().setFont(font);
    setNeedsLayout();
}

void NRVButton::setTitleColor(std::optional<Color> color, ControlStateBits state) {
    Button::setTitleColor(color, platformState(state));
    // The base keeps the title colours; a repaint is needed here only when the image takes its
    // tint from them.
    if (adjustsImageTint_) {
        updateColorsForCurrentControlState();
    }
}

void NRVButton::setHighlighted(bool h) {
    // The base goes first, since the repaint reads the flag back through isHighlighted. The two
    // setters below follow the same order.
    Button::setHighlighted(h);
    updateColorsForCurrentControlState();
}

void NRVButton::setSelected(bool s) {
    Button::setSelected(s);
    updateColorsForCurrentControlState();
}

void NRVButton::setEnabled(bool e) {
    Button::setEnabled(e);
    updateColorsForCurrentControlState();
}

void NRVButton::layoutSubviews() {
    Button::layoutSubviews();
    updateColorsForCurrentControlState();
}

void NRVButton::setAction(const std::string& name, Block block) {
    // A second block under the same name replaces the first.
    actions_[name] = std::move(block);
    if (name == "TouchInside") {
        touchInsideWired_ = true;
    }
}

void NRVButton::doTouchUpInside() {
    // Looks up without inserting, and skips an empty block, since calling an empty std::function
    // throws.
    if (auto it = actions_.find("TouchInside"); it != actions_.end() && it->second) {
        it->second();
    }
}

} // namespace payment
