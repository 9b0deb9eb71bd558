#pragma once

#include "platform/ui/Control.h"

namespace payment {

// A control state as a bit set: the kit's colour tables and per-state dictionaries key on it.
using ControlStateBits = unsigned;
inline constexpr ControlStateBits kControlStateNormal = 0;
inline constexpr ControlStateBits kControlStateHighlighted = 1;
inline constexpr ControlStateBits kControlStateDisabled = 2;
inline constexpr ControlStateBits kControlStateSelected = 4;

ControlStateBits controlStateBits(platform::ui::ControlState state);

} // namespace payment
