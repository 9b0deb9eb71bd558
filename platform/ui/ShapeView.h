#pragma once

#include "platform/ui/ShapePath.h"
#include "platform/ui/View.h"

#include <optional>

namespace platform::ui {

// A filled and stroked path in the view's bounds coordinates; as a layer mask with the even-odd
// rule it cuts holes (a frame around a window, a ring).
class ShapeView : public View {
public:
    const ShapePath& path() const { return path_; }
    void setPath(ShapePath path);
    const Color& fillColor() const { return fill_; }
    void setFillColor(const Color& c);
    const Color& strokeColor() const { return stroke_; }
    void setStrokeColor(const Color& c);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w);
    FillRule fillRule() const { return rule_; }
    void setFillRule(FillRule rule);
    // The path becomes the oval inscribed in `box`. Such a path follows animations of "path"
    // whose values are boxes (Rect), and the fill follows animations of "fillColor".
    void setOvalPath(const Rect& box);
    const std::optional<Rect>& ovalBox() const { return ovalBox_; }

    void draw(GraphicsContext& ctx, const Rect& rect) override;

private:
    ShapePath path_;
    Color fill_ = Color::black();
    Color stroke_ = Color::clear();
    double lineWidth_ = 1;
    FillRule rule_ = FillRule::NonZero;
    std::optional<Rect> ovalBox_;
};

} // namespace platform::ui
