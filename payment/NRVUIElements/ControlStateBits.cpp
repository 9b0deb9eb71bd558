/*
 * Maps a control state to its single bit for use as a table key; Normal, and any value outside the
 * named cases, gives 0, no bit set.
 */
#include "payment/NRVUIElements/ControlStateBits.h"

namespace payment {

ControlStateBits controlStateBits(platform::ui::ControlState state) {
    switch (state) {
    case platform::ui::ControlState::Highlighted:
        return kControlStateHighlighted;
    case platform::ui::ControlState::Disabled:
        return kControlStateDisabled;
    case platform::ui::ControlState::Selected:
        return kControlStateSelected;
    case platform::ui::ControlState::Normal:
        break;
    }
    return kControlStateNormal;
}

} // namespace payment
