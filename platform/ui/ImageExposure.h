#pragma once

#include "platform/ui/Image.h"

namespace platform::ui {

// A copy of `image` whose exposure is changed by `ev` stops: every colour is scaled by 2^ev in
// linear light (sRGB decoded first, encoded again after), alpha kept. −0.9 darkens a pressed
// picture.
Image::Ptr exposureAdjusted(const Image& image, double ev);

} // namespace platform::ui
