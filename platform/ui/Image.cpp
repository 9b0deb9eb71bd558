/*
 * Loads, paints, recolours and saves pictures kept in cairo image surfaces. Both loaders end in
 * adopt(), which turns a failed surface into an Error, while tinted() goes through render() to
 * paint a new picture. An Image owns one reference of its surface and drops it on destruction.
 * Sizes in points are pixel counts divided by the scale.
 */
#include "platform/ui/Image.h"

#include "platform/graphics/PngBytes.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"

#include <cstring>

namespace platform::ui {

namespace {

cairo_status_t writePng(void* closure, const unsigned char* in, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), in, in + length);
    return CAIRO_STATUS_SUCCESS;
}

// Takes over `surface` on both paths: the Image gets it, or it is destroyed here, after the reason
// has been copied out. Cairo signals failure by the surface's status, not by a null pointer.
Result<Image::Ptr> adopt(cairo_surface_t* surface, double scale, const std::string& what) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string reason = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return Error("platform.ui.image", 1, what + ": not a readable PNG (" + reason + ")");
    }
    return Image::Ptr(std::make_shared<Image>(surface, scale));
}

} // namespace

Image::Image(cairo_surface_t* surface, double scale) : surface_(surface), scale_(scale) {}

Image::~Image() {
    cairo_surface_destroy(surface_);
}

Result<Image::Ptr> Image::fromPNG(const Bytes& png, double scale) {
    return adopt(createSurfaceFromPngBytes(png), scale, "image data");
}

Result<Image::Ptr> Image::fromFile(const std::string& path, double scale) {
    return adopt(cairo_image_surface_create_from_png(path.c_str()), scale, path);
}

Image::Ptr Image::render(Size size, double scale,
                         const std::function<void(GraphicsContext&)>& paint) {
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 10.3 points at scale 2 make
    // 20.6, so 21 pixels, and size() then answers 10.5.
    auto* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width * scale + 0.5),
                                   static_cast<int>(size.height * scale + 0.5));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        // The inner scope ends the context before cairo_destroy drops the `cr` it draws on.
        GraphicsContext ctx(cr);
        paint(ctx);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return std::make_shared<Image>(surface, scale);
}

Bytes Image::pngData() const {
    Bytes out;
    cairo_surface_write_to_png_stream(surface_, writePng, &out);
    return out;
}

int Image::pixelWidth() const {
    return cairo_image_surface_get_width(surface_);
}

int Image::pixelHeight() const {
    return cairo_image_surface_get_height(surface_);
}

Size Image::size() const {
    return {pixelWidth() / scale_, pixelHeight() / scale_};
}

Image::Pixel Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) {
        return {0, 0, 0, 0};
    }
    cairo_surface_flush(surface_);
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    uint32_t argb;
    std::memcpy(&argb, row + 4 * x, 4);
    uint8_t a = argb >> 24;
    // Cairo stores colours multiplied by alpha; this divides it out, and a / 2 rounds to nearest:
    // 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    auto unpremultiply = [a](uint32_t c) {
        return static_cast<uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a);
    };
    return {unpremultiply((argb >> 16) & 0xff), unpremultiply((argb >> 8) & 0xff),
            unpremultiply(argb & 0xff), a};
}

Image::Ptr Image::tinted(const Color& tint) const {
    return render(size(), scale_, [&](GraphicsContext& ctx) {
        cairo_t* cr = ctx.cairo();
        cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, tint.a);
        // Undoes render()'s scaling, so the mask's pixels fall one to one on the new ones.
        cairo_scale(cr, 1 / scale_, 1 / scale_);
        cairo_mask_surface(cr, surface_, 0, 0);
    });
}

Image::Ptr Image::asTemplate() const {
    // The copy shares the pixels; the added reference is the one its destructor drops.
    auto copy = std::make_shared<Image>(cairo_surface_reference(surface_), scale_);
    copy->template_ = true;
    return copy;
}

} // namespace platform::ui
