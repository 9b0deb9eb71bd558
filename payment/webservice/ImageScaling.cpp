/*
 * Draws an image onto a new white surface of the largest whole-pixel size that fits the bounds.
 * The image is checked first, one factor is then taken from the tighter side, and the drawing is
 * checked once at the end.
 */
#include "payment/webservice/ImageScaling.h"

#include <algorithm>
#include <cmath>

namespace payment {

using platform::ui::Image;

namespace {

bool readable(const Image& image) {
    cairo_surface_t* surface = image.surface();
    return surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE && image.pixelWidth() > 0 &&
           image.pixelHeight() > 0 && std::isfinite(image.scale()) && image.scale() > 0;
}

// At least one pixel, so a thin image keeps an area: a side of 1 point at factor 0.1 rounds to 0
// and becomes 1.
int fittedPixels(double points, double factor) {
    return std::max(1, static_cast<int>(std::lround(points * factor)));
}

} // namespace

Image::Ptr imageScaledToAspectFitSize(const Image::Ptr& image, platform::ui::Size bounds) {
    // The negated comparisons refuse NaN bounds as well as those below 1.
    if (!image || !readable(*image) || !(bounds.width >= 1) || !(bounds.height >= 1)) {
        return nullptr;
    }
    const platform::ui::Size size = image->size();
    // 400 by 100 points in 200 by 200 gives min(0.5, 2) = 0.5, so 200 by 50.
    const double factor = std::min(bounds.width / size.width, bounds.height / size.height);
    const int width = fittedPixels(size.width, factor);
    const int height = fittedPixels(size.height, factor);

    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(scaled);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The source is measured in its own pixels, not points, and each axis is scaled separately so
    // that the rounded size is filled exactly.
    cairo_scale(cr, double(width) / image->pixelWidth(), double(height) / image->pixelHeight());
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    // Padding keeps the edges from fading into the white ground when the filter samples past them.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    // A cairo context keeps its first error, so one check covers all the drawing above.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(scaled);
    if (!drawn || cairo_surface_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(scaled);
        return nullptr;
    }
    return std::make_shared<const Image>(scaled, 1.0);
}

} // namespace payment
