/*
 * Small value types for two-dimensional geometry, with y growing downwards. Rect is built from a
 * Point and a Size and derives its edges from them on demand, so nothing has to be kept in step.
 * Its operations return new values and accept negative sizes, which isEmpty() reports as empty.
 * AffineTransform chains through concat(), where order matters, and inverted() undoes apply().
 */
#pragma once

#include <cmath>

namespace platform::ui {

// Positions and sizes in points; the renderer multiplies by the device scale.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    bool contains(Point p) const {
        // Left and top edges are inside, right and bottom are not, so of two rects side by side
        // only one claims a point on the shared edge.
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    Rect insetBy(double dx, double dy) const {
        // Both sides move in, so the size loses twice the inset: {0, 0, 10, 10} inset by (2, 3) is
        // {2, 3, 6, 4}.
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect inset(const EdgeInsets& e) const {
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right,
                size.height - e.top - e.bottom};
    }
    Rect intersection(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

inline Rect Rect::intersection(const Rect& o) const {
    double x0 = std::fmax(minX(), o.minX());
    double y0 = std::fmax(minY(), o.minY());
    double x1 = std::fmin(maxX(), o.maxX());
    double y1 = std::fmin(maxY(), o.maxY());
    // Rects that merely touch do not overlap; the result is then the zero rect, not a thin one at
    // the shared edge.
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians) {
        double s = std::sin(radians);
        double co = std::cos(radians);
        // A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to (0,
        // 1).
        return {co, s, -s, co, 0, 0};
    }

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by `o`.
    AffineTransform concat(const AffineTransform& o) const {
        // translation(10, 0) followed by scale(2, 2) takes x = 1 to 22; the other order gives 12.
        return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
                c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    AffineTransform inverted() const {
        double det = a * d - b * c;
        // A transform that flattens the plane, such as scale(0, 1), has no inverse; the identity
        // stands in for it.
        if (det == 0) {
            return {};
        }
        return {
            d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    bool operator==(const AffineTransform&) const = default;
};

} // namespace platform::ui
