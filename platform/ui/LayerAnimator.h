#pragma once

#include "platform/ui/FrameTicker.h"

#include <memory>
#include <vector>

namespace platform::ui {

class View;

// Ticks the layer animations of every view that has some, one frame each 1/60 s on the main
// queue's clock (virtual in tests), as Animator does for block animations.
class LayerAnimator {
public:
    static LayerAnimator& shared();

    // The view's layer gained an animation.
    void track(View& view);

private:
    void scheduleTick();
    void tick();

    std::vector<std::weak_ptr<View>> views_;
    FrameTicker ticker_{[this] {
        tick();
    }};
};

} // namespace platform::ui
