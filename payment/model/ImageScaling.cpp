/*
 * Resizes images by a factor or to fit a box, sharing the existing surface when its pixel size
 * already matches and redrawing otherwise.
 */
#include "payment/model/ImageScaling.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/MainScreen.h"

#include <algorithm>
#include <cmath>

namespace payment {

using platform::ui::Image;
using platform::ui::Size;

namespace {

bool isSameBitmapSize(const Image& image, Size target) {
    return std::lround(target.width) == image.pixelWidth() &&
           std::lround(target.height) == image.pixelHeight();
}

} // namespace

Image::Ptr webservice_imageScaledByFactor(const Image& image, double factor) {
    // The negated comparison also catches NaN, which `factor <= 0` would let through.
    if (!(factor > 0) || !std::isfinite(factor)) {
        return nullptr;
    }
    Size points = image.size();
    Size pixels{points.width * factor, points.height * factor};
    if (isSameBitmapSize(image, pixels)) {
        // Takes a further reference on the surface, so both images share one bitmap.
        return std::make_shared<const Image>(cairo_surface_reference(image.surface()), 1.0);
    }
    double screenScale = platform::ui::mainScreen().scale;
    if (!(screenScale > 0)) {
        screenScale = 1;
    }
    Size drawn{pixels.width / screenScale, pixels.height / screenScale};
    return Image::render(drawn, screenScale, [&](platform::ui::GraphicsContext& context) {
        context.drawImage(image, {0, 0, drawn.width, drawn.height});
    });
}

Image::Ptr webservice_imageScaledToAspectFitSize(const Image& image, Size box) {
    Size points = image.size();
    if (!(points.width > 0) || !(points.height > 0)) {
        return nullptr;
    }
    // The smaller ratio keeps both sides inside the box: 200x100 in a 100x100 box gives min(0.5,
    // 1) = 0.5, so 100x50.
    double factor = std::min(box.width / points.width, box.height / points.height);
    return webservice_imageScaledByFactor(image, factor);
}

} // namespace payment
