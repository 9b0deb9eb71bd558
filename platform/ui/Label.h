#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace platform::ui {

// One or more lines of text in one font and colour.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    // 0: as many as needed; 1 (the default): one line, cut with an ellipsis.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n);
    bool adjustsFontSizeToFitWidth() const { return shrinkToFit_; }
    void setAdjustsFontSizeToFitWidth(bool s);
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double f);
    // A copy of the text drawn behind it at the offset; none by default.
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s);

    Size sizeThatFits(Size available) const override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

private:
    Font fittingFont() const;
    void sizeChanged();

    std::string text_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    bool shrinkToFit_ = false;
    double minimumScale_ = 0;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
};

} // namespace platform::ui
