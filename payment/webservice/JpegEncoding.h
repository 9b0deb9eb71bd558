#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/ui/Image.h"

#include <optional>

namespace payment {

// The image as baseline JPEG at `quality` from 0 to 1 (libjpeg's scale divided by 100). Alpha is
// dropped: transparent parts come out as if drawn over black. None for an image that is not an
// RGB cairo image surface or that the encoder refuses.
std::optional<platform::Bytes> jpegRepresentation(const platform::ui::Image& image, double quality);

} // namespace payment
