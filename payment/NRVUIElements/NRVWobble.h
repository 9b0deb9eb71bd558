#pragma once

#include "platform/ui/LayerAnimation.h"
#include "platform/ui/View.h"

#include <memory>

namespace payment {

// The one signal for refused input: a half-second sideways shake of the layer's transform
// (+5, -10, +5 points, then rest).
std::shared_ptr<platform::ui::KeyframeAnimation> wobbleAnimation();
// Adds it to the view's layer under the key "transform".
void wobble(platform::ui::View& view);

} // namespace payment
