#pragma once

#include "platform/ui/Font.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

namespace platform::ui {

struct TextStyle {
    Font font;
    TextAlignment alignment = TextAlignment::Left;
    // 0: as many lines as the width needs; 1: a single line ended with an ellipsis.
    int numberOfLines = 1;
};

// A Pango layout for one text, shared by measuring and drawing so both agree.
class TextLayout {
public:
    TextLayout(cairo_t* cr, const std::string& text, const TextStyle& style, double width);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    Size size() const;
    // Draws with the current cairo source, the layout's top-left at `origin`.
    void show(Point origin);

private:
    cairo_t* cr_;
    PangoLayout* layout_;
};

} // namespace platform::ui
