#pragma once

#include "platform/ui/Image.h"

namespace payment {

// The image drawn at one pixel per point in the largest size that fits `bounds` with its aspect
// ratio kept; a smaller image is enlarged. Transparent parts come out white. None for an image
// that cannot be read or has no area.
platform::ui::Image::Ptr imageScaledToAspectFitSize(const platform::ui::Image::Ptr& image,
                                                    platform::ui::Size bounds);

} // namespace payment
