#pragma once

#include "payment/NRVUIElements/ControlStateBits.h"
#include "platform/ui/Color.h"

#include <optional>

namespace payment {

// A numbered package colour: 1 to 24 have one, 0 and anything above 24 none.
using KLVColorStyle = unsigned;

// The style's normal colour; none for 0 and values above 24.
std::optional<platform::ui::Color> colorForStyle(KLVColorStyle style);
// Pressed (highlighted or selected) wins over disabled; a style without such a variant answers
// with its normal colour.
std::optional<platform::ui::Color> colorForStyle(KLVColorStyle style, ControlStateBits state);
// The package tint, style 23.
platform::ui::Color tintColor();

} // namespace payment
