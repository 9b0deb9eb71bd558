#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace payment {

// A copy of `image` whose pixel size is its point size times `factor` (before an upload, the
// server wants pixels, not points). None for a factor of 0 or less. When the source bitmap
// already has that pixel size it is reused, at scale 1, without redrawing.
platform::ui::Image::Ptr webservice_imageScaledByFactor(const platform::ui::Image& image,
                                                        double factor);
// The image scaled by the largest factor that fits it into `box` (points); small images grow.
platform::ui::Image::Ptr webservice_imageScaledToAspectFitSize(const platform::ui::Image& image,
                                                               platform::ui::Size box);

} // namespace payment
