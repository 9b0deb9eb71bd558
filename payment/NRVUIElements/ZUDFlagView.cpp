/*
 * Draws a banner as a cairo path with a vertical gradient, an outline and one centred text. A new
 * text, font or style is stored and marks the view for redrawing; a new text also fits the bounds
 * to itself through sizeThatFits. When drawing, the view's size becomes two scales that stretch a
 * fixed set of design points; the shape is filled through a clip, then stroked, and drawText adds
 * the label last.
 */
#include "payment/NRVUIElements/ZUDFlagView.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace payment {

using namespace platform::ui;

namespace {

constexpr double kDesignSize = 128;
constexpr int kTextColorStyle = 20;

struct Scheme {
    Color top;
    Color bottom;
    Color outline;
};

Scheme schemeFor(int style) {
    if (style == 1) {
        return {Color::rgb(0.246, 0.698, 0.899), Color::rgb(0.058, 0.456, 0.744),
                Color::rgb(0.230, 0.377, 1.0)};
    }
    return {Color::rgb(1.0, 0.282, 0.282), Color::rgb(0.864, 0, 0), Color::rgb(0.712, 0, 0)};
}

// The stroke grows with the vertical scale in whole steps, so thin flags keep a hairline.
float lineWidthFor(float sy) {
    // At sy 0.25 the factor is ceil(0.25) = 1 and the width 0.25; at 2.5 it is round(2.5) = 3 and
    // the width 7.5.
    return sy * (sy < 1 ? std::ceil(sy) : std::round(sy));
}

} // namespace

ZUDFlagView::ZUDFlagView() {
    setupView();
}

ZUDFlagView::ZUDFlagView(const Rect& frame) : View(frame) {
    setupView();
}

void ZUDFlagView::setupView() {
    labelText_.reset();
    labelFont_ = KelvoFont::kelvoBoldFontOfSize(16);
    style_ = 1;
    margins_ = {10, 0, 10, 0};
}

void ZUDFlagView::setLabelText(const std::optional<std::string>& text) {
    if (labelText_ && text && *labelText_ == *text) {
        return;
    }
    labelText_ = text;
    // The text is measured with the font held now, so a font has to be set before the text for the
    // size to match it.
    Size size = sizeThatFits({0, 0});
    setBounds({{0, 0}, size});
    setNeedsDisplay();
}

void ZUDFlagView::setLabelFont(const std::optional<Font>& font) {
    if (font == labelFont_) {
        return;
    }
    labelFont_ = font;
    setNeedsDisplay();
}

void ZUDFlagView::setStyle(int style) {
    if (style == style_) {
        return;
    }
    style_ = style;
    setNeedsDisplay();
}

Size ZUDFlagView::sizeThatFits(Size) const {
    Size text{0, 0};
    if (labelText_ && labelFont_) {
        text = labelFont_->measureText(*labelText_);
    }
    // With no text or no font the size is 18 wide and as high as the bottom margin.
    return {std::max(text.width + 4, 18.0), text.height + margins_.bottom};
}

void ZUDFlagView::draw(GraphicsContext& ctx, const Rect&) {
    bool hasText = labelText_ && !labelText_->empty();
    if (isHidden() || !superview() || (!hasText && !drawWithoutText_)) {
        return;
    }
    Size size = bounds().size;
    float sx = static_cast<float>(size.width / kDesignSize);
    float sy = static_cast<float>(size.height / kDesignSize);
    float lw = lineWidthFor(sy);
    // f is the fraction of sy * lw / 2, and aligned shifts a design coordinate by it before
    // scaling. For a view 64 by 32, sx is 0.5, sy and lw are 0.25 and f is 0.03125, so x = 2
    // becomes 1.96875 and then about 0.98.
    float f = sy * lw / 2 - std::floor(sy * lw / 2);
    auto aligned = [f](double c) {
        return std::round(c + f) - f;
    };
    std::vector<Point> design{{2, 2}, {2, 110}};
    if (!simpleStyle_) {
        // y grows downwards, so 100 between two corners at 110 cuts the notch upwards.
        design.push_back({63, 100});
    }
    design.insert(design.end(), {{126, 110}, {126, 2}});

    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    cairo_save(cr);
    cairo_new_path(cr);
    double top = INFINITY;
    double bottom = -INFINITY;
    for (Point p : design) {
        Point at{aligned(p.x) * sx, aligned(p.y) * sy};
        top = std::min(top, at.y);
        bottom = std::max(bottom, at.y);
        // After cairo_new_path there is no current point, so the first cairo_line_to acts as a
        // move.
        cairo_line_to(cr, at.x, at.y);
    }
    cairo_close_path(cr);
    // Copied now because cairo_clip consumes the path, and the stroke needs it again.
    cairo_path_t* outline = cairo_copy_path(cr);

    Scheme scheme = schemeFor(style_);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, scheme.top.r, scheme.top.g, scheme.top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, scheme.bottom.r, scheme.bottom.g,
                                     scheme.bottom.b);
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    // Drops the clip, which would cut away the outer half of the stroke.
    cairo_restore(cr);

    cairo_new_path(cr);
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
    ctx.setColor(scheme.outline);
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_stroke(cr);
    cairo_restore(cr);

    drawText(ctx, size, sy);
}

void ZUDFlagView::drawText(GraphicsContext& ctx, Size size, double sy) const {
    if (!labelText_ || labelText_->empty() || !labelFont_) {
        return;
    }
    cairo_t* cr = ctx.cairo();
    double y = sy * margins_.top;
    cairo_save(cr);
    // The top margin moves the clip and the text down together.
    cairo_rectangle(cr, 0, y, size.width, size.height);
    cairo_clip(cr);
    TextLayout layout(cr, *labelText_, TextStyle{*labelFont_, TextAlignment::Center, 0},
                      size.width);
    ctx.setColor(colorForStyle(kTextColorStyle).value_or(Color::black()));
    layout.show({0, y});
    cairo_restore(cr);
}

} // namespace payment
