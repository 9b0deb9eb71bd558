#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

#include <cairo.h>

#include <string>

namespace platform::ui {

// What a view's draw() paints with: a cairo context in the view's own coordinates (points),
// plus the few shapes and texts the controls need.
class GraphicsContext {
public:
    explicit GraphicsContext(cairo_t* cr, bool offscreen = true) : cr_(cr), offscreen_(offscreen) {}

    cairo_t* cairo() const { return cr_; }
    // False when drawing into the app window, where native widgets (the web view) sit below.
    bool isOffscreen() const { return offscreen_; }

    void setColor(const Color& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }
    // A rectangle with rounded corners as the current path.
    void roundedRectPath(const Rect& r, double radius);
    void fillRect(const Rect& r, const Color& c, double radius = 0);
    void strokeRect(const Rect& r, const Color& c, double width, double radius = 0);
    void line(Point from, Point to, const Color& c, double width);
    // Draws `text` inside `r`, vertically centred; returns the size the text took.
    Size drawText(const std::string& text, const Rect& r, const TextStyle& style, const Color& c);
    // Scales the image into `r`.
    void drawImage(const Image& image, const Rect& r, double alpha = 1);

private:
    cairo_t* cr_;
    bool offscreen_;
};

} // namespace platform::ui
