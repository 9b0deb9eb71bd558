/*
 * Stores an item's action with a check that its target still lives, and runs the action only while
 * that check passes.
 */
#include "payment/NRVUIElements/NRVActionSheetItem.h"

#include "platform/foundation/Log.h"

#include <cassert>

namespace payment {

void NRVActionSheetItem::setAction(bool hasTarget, bool hasAction, Action action,
                                   std::function<bool()> targetAlive) {
    if (hasAction && !hasTarget) {
        platform::log("Target must respond to selector");
        assert(!"Target must respond to selector");
    }
    // With a null target the check answers false, so fire does nothing even where asserts are
    // compiled out.
    action_ = hasAction ? std::move(action) : Action{};
    targetAlive_ = std::move(targetAlive);
}

void NRVActionSheetItem::fire() {
    if (action_ && hasTarget()) {
        // Called through a copy, because the action receives this item and may replace action_
        // while running.
        auto action = action_;
        action(*this);
    }
}

} // namespace payment
