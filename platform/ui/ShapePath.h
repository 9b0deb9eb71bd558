#pragma once

#include "platform/ui/Geometry.h"

#include <cairo.h>

#include <vector>

namespace platform::ui {

enum class FillRule { NonZero, EvenOdd };

// A path of lines and cubic curves, in points, made of any number of sub-paths.
class ShapePath {
public:
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point to);
    void close();
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void addEllipse(const Rect& r);

    bool isEmpty() const { return elements_.empty(); }
    // Makes the path cairo's current path.
    void apply(cairo_t* cr) const;

private:
    struct Element {
        enum class Kind { Move, Line, Curve, Close } kind;
        Point points[3];
    };

    std::vector<Element> elements_;
};

} // namespace platform::ui
