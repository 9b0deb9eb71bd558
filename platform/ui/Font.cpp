/*
 * Builds the text Pango reads a font from, and measures strings by laying them out with TextLayout
 * on a shared cairo context.
 */
#include "platform/ui/Font.h"

#include "platform/ui/TextLayout.h"

namespace platform::ui {

namespace {

// Measuring needs a cairo context but no pixels; one tiny surface serves every measurement.
cairo_t* measuringContext() {
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static cairo_t* cr = cairo_create(surface);
    return cr;
}

} // namespace

std::string Font::description() const {
    // Indexed by the FontWeight value, so the entries must stay in the enum's order: Light, value
    // 4, picks " Light".
    static const char* weights[] = {"",       " Medium",      " Semi-Bold", " Bold",
                                    " Light", " Ultra-Light", " Black"};
    return family_ + weights[static_cast<int>(weight_)] + (italic_ ? " Italic" : "") + " " +
           std::to_string(static_cast<int>(size_)) + "px";
}

Size Font::measureText(const std::string& text, double maxWidth) const {
    TextLayout layout(measuringContext(), text, {*this, TextAlignment::Left, 0}, maxWidth);
    return layout.size();
}

double Font::lineHeight() const {
    return measureText("Xg").height;
}

} // namespace platform::ui
