#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace payment {

// A small drawn banner with a swallow-tail notch at its bottom edge and a short centred text,
// blue (style 1) or red (any other style). The shape is designed in a 128-unit square and
// stretched to the view; its outline falls on whole pixels.
class ZUDFlagView : public platform::ui::View {
public:
    ZUDFlagView();
    explicit ZUDFlagView(const platform::ui::Rect& frame);

    const std::optional<std::string>& labelText() const { return labelText_; }
    // A different text resizes the view to it and redraws; the same text changes nothing.
    void setLabelText(const std::optional<std::string>& text);
    const std::optional<platform::ui::Font>& labelFont() const { return labelFont_; }
    void setLabelFont(const std::optional<platform::ui::Font>& font);
    int style() const { return style_; }
    void setStyle(int style);
    bool drawWithoutText() const { return drawWithoutText_; }
    void setDrawWithoutText(bool draw) { drawWithoutText_ = draw; }
    bool simpleStyle() const { return simpleStyle_; }
    void setSimpleStyle(bool simple) { simpleStyle_ = simple; }
    const platform::ui::EdgeInsets& margins() const { return margins_; }
    void setMargins(const platform::ui::EdgeInsets& margins) { margins_ = margins; }

    // The text's size with room around it: at least 18 points wide, the bottom margin added.
    platform::ui::Size sizeThatFits(platform::ui::Size available) const override;
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;

private:
    void setupView();
    void drawText(platform::ui::GraphicsContext& ctx, platform::ui::Size size, double sy) const;

    std::optional<std::string> labelText_;
    std::optional<platform::ui::Font> labelFont_;
    int style_ = 1;
    bool drawWithoutText_ = false;
    bool simpleStyle_ = false;
    platform::ui::EdgeInsets margins_;
};

} // namespace payment
