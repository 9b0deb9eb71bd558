/*
 * Sets up a Pango layout for one text, then measures or draws it. The constructor does all the
 * configuring; size() and show() work on the same finished layout, so both see the same line
 * breaks. Lengths are multiplied by PANGO_SCALE on the way into Pango and divided by it on the way
 * out. The cairo context is only borrowed and has to outlive the object's use, while the layout is
 * owned and released by the destructor.
 */
#include "platform/ui/TextLayout.h"

namespace platform::ui {

namespace {

PangoWeight pangoWeight(FontWeight w) {
    switch (w) {
    case FontWeight::Medium:
        return PANGO_WEIGHT_MEDIUM;
    case FontWeight::Semibold:
        return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::Bold:
        return PANGO_WEIGHT_BOLD;
    case FontWeight::Light:
        return PANGO_WEIGHT_LIGHT;
    case FontWeight::UltraLight:
        return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::Black:
        return PANGO_WEIGHT_HEAVY;
    case FontWeight::Regular:
        break;
    }
    return PANGO_WEIGHT_NORMAL;
}

PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
    case TextAlignment::Center:
        return PANGO_ALIGN_CENTER;
    case TextAlignment::Right:
        return PANGO_ALIGN_RIGHT;
    case TextAlignment::Left:
        break;
    }
    return PANGO_ALIGN_LEFT;
}

} // namespace

TextLayout::TextLayout(cairo_t* cr, const std::string& text, const TextStyle& style, double width)
    : cr_(cr), layout_(pango_cairo_create_layout(cr)) {
    // Unhinted metrics make a text as wide at every scale, so what was measured fits when drawn.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
    cairo_font_options_destroy(options);
    // Pango has to be told that the context's options changed, or the layout may keep results
    // computed with the old ones.
    pango_layout_context_changed(layout_);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, style.font.family().c_str());
    // An absolute size is in device units, so the screen's resolution does not scale it as it
    // would a size in points.
    pango_font_description_set_absolute_size(desc, style.font.size() * PANGO_SCALE);
    pango_font_description_set_weight(desc, pangoWeight(style.font.weight()));
    if (style.font.isItalic()) {
        pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    }
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_alignment(layout_, pangoAlignment(style.alignment));
    // Without a positive width the text is neither wrapped nor shortened, whatever numberOfLines
    // says.
    if (width > 0) {
        pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
        if (style.numberOfLines == 1) {
            pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
        } else if (style.numberOfLines > 1) {
            // A negative height is a count of lines per paragraph instead of a length: -3 shows at
            // most three, the last one ended with an ellipsis.
            pango_layout_set_height(layout_, -style.numberOfLines);
            pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
        }
    }
}

TextLayout::~TextLayout() {
    g_object_unref(layout_);
}

Size TextLayout::size() const {
    int w = 0;
    int h = 0;
    pango_layout_get_size(layout_, &w, &h);
    return {static_cast<double>(w) / PANGO_SCALE, static_cast<double>(h) / PANGO_SCALE};
}

void TextLayout::show(Point origin) {
    cairo_move_to(cr_, origin.x, origin.y);
    pango_cairo_show_layout(cr_, layout_);
}

} // namespace platform::ui
