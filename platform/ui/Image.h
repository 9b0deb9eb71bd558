#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"
#include "platform/ui/Geometry.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

class GraphicsContext;
struct Color;

// An immutable picture: a cairo image surface of `scale` pixels per point.
class Image {
public:
    using Ptr = std::shared_ptr<const Image>;

    // Takes over one reference of `surface`.
    Image(cairo_surface_t* surface, double scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static Result<Ptr> fromPNG(const Bytes& png, double scale = 1);
    static Result<Ptr> fromFile(const std::string& path, double scale = 1);
    // Draws a new image of `size` points at `scale` with `paint`.
    static Ptr render(Size size, double scale, const std::function<void(GraphicsContext&)>& paint);

    Bytes pngData() const;
    Size size() const;
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    cairo_surface_t* surface() const { return surface_; }
    // Straight RGBA of one pixel, for tests where a colour is the point.
    struct Pixel {
        uint8_t r, g, b, a;
    };
    Pixel pixelAt(int x, int y) const;

    // A copy whose opaque parts take `tint`: template images follow the button's colour.
    Ptr tinted(const Color& tint) const;
    // Template images are drawn as a shape in the tint of the view that shows them.
    bool isTemplate() const { return template_; }
    // The same picture marked as a template.
    Ptr asTemplate() const;

private:
    cairo_surface_t* surface_;
    double scale_;
    bool template_ = false;
};

} // namespace platform::ui
