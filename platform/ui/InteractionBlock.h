#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace platform::ui {

// Keeps input away from the whole application or from one view for as long as it is held.
// Holding it is the only way in and letting go (release or destruction) the only way out, so a
// lost or repeated call cannot leave the screen deaf: each block ends the one it began, once.
class InteractionBlock {
public:
    InteractionBlock() = default;
    // The application ignores touches until the block ends (one count of Application's).
    static InteractionBlock application();
    // `view` stops taking touches; the block gives it back the switch it had before.
    static InteractionBlock view(const View::Ptr& view);

    ~InteractionBlock();
    InteractionBlock(InteractionBlock&& other) noexcept;
    InteractionBlock& operator=(InteractionBlock&& other) noexcept;
    InteractionBlock(const InteractionBlock&) = delete;
    InteractionBlock& operator=(const InteractionBlock&) = delete;

    bool isHeld() const { return kind_ != Kind::None; }
    void release();

private:
    enum class Kind { None, Application, View };

    Kind kind_ = Kind::None;
    std::weak_ptr<View> view_;
    bool viewWasEnabled_ = true;
};

} // namespace platform::ui
