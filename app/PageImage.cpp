#include "app/PageImage.h"

#include "platform/foundation/Base64.h"

#include <cmath>

namespace {

bool isBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

platform::Error imageError(std::string description) {
    return platform::Error("app.till.pageimage", -1, std::move(description));
}

} // namespace

platform::Result<CairoImage> PageImage::decodeDataURL(const std::string& body) {
    if (body.size() < kDataURLPrefixLength) {
        return imageError("the image body is shorter than the data URL prefix");
    }
    std::string text;
    for (size_t i = kDataURLPrefixLength; i < body.size(); ++i) {
        if (isBase64Character(body[i])) {
            text += body[i];
        }
    }
    auto bytes = platform::base64Decode(text);
    if (!bytes) {
        return imageError("the image body is not Base64");
    }
    CairoImage image = decodePngImage(*bytes);
    if (!image) {
        return imageError("the image body holds no PNG image");
    }
    return image;
}

CairoImage PageImage::resizeImageWithImage(cairo_surface_t* image, int64_t width) {
    ImageSize size = imageSize(image);
    if (size.width < 1 || size.height < 1 || width < 1) {
        return {};
    }
    double factor = double(width) / double(size.width);
    CairoImage resized = newArgbImage(width, std::llround(double(size.height) * factor));
    if (!resized) {
        return {};
    }
    cairo_t* cr = cairo_create(resized.get());
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(resized.get());
    return resized;
}
