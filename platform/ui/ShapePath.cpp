/*
 * Records a path as a list of move, line, curve and close steps and replays it into cairo on
 * demand. The ready-made shapes are built from those same steps, and each opens with its own move
 * and ends with a close, so shapes added in a row stay separate sub-paths.
 */
#include "platform/ui/ShapePath.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// The distance of a cubic curve's control points that draws a quarter circle.
constexpr double kappa = 0.5522847498;

} // namespace

void ShapePath::moveTo(Point p) {
    elements_.push_back({Element::Kind::Move, {p, {}, {}}});
}

void ShapePath::lineTo(Point p) {
    elements_.push_back({Element::Kind::Line, {p, {}, {}}});
}

void ShapePath::curveTo(Point control1, Point control2, Point to) {
    elements_.push_back({Element::Kind::Curve, {control1, control2, to}});
}

void ShapePath::close() {
    elements_.push_back({Element::Kind::Close, {}});
}

void ShapePath::addRect(const Rect& r) {
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void ShapePath::addRoundedRect(const Rect& r, double radius) {
    // Half the shorter side is the most a corner can take: on a 100 by 20 rectangle a radius of 50
    // becomes 10.
    double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (rad <= 0) {
        addRect(r);
        return;
    }
    // Distance from the rectangle's corner to a control point: a radius of 10 gives about 4.48,
    // leaving 5.52 to the end of the arc.
    double k = rad * (1 - kappa);
    moveTo({r.minX() + rad, r.minY()});
    lineTo({r.maxX() - rad, r.minY()});
    curveTo({r.maxX() - k, r.minY()}, {r.maxX(), r.minY() + k}, {r.maxX(), r.minY() + rad});
    lineTo({r.maxX(), r.maxY() - rad});
    curveTo({r.maxX(), r.maxY() - k}, {r.maxX() - k, r.maxY()}, {r.maxX() - rad, r.maxY()});
    lineTo({r.minX() + rad, r.maxY()});
    curveTo({r.minX() + k, r.maxY()}, {r.minX(), r.maxY() - k}, {r.minX(), r.maxY() - rad});
    lineTo({r.minX(), r.minY() + rad});
    curveTo({r.minX(), r.minY() + k}, {r.minX() + k, r.minY()}, {r.minX() + rad, r.minY()});
    close();
}

// Runs from the rightmost point towards larger y, the same way round as addRect, so an ellipse
// inside a rectangle cuts a hole under the even-odd rule but not under the non-zero one.
void ShapePath::addEllipse(const Rect& r) {
    double rx = r.width() / 2;
    double ry = r.height() / 2;
    Point c = r.center();
    double kx = rx * kappa;
    double ky = ry * kappa;
    moveTo({c.x + rx, c.y});
    curveTo({c.x + rx, c.y + ky}, {c.x + kx, c.y + ry}, {c.x, c.y + ry});
    curveTo({c.x - kx, c.y + ry}, {c.x - rx, c.y + ky}, {c.x - rx, c.y});
    curveTo({c.x - rx, c.y - ky}, {c.x - kx, c.y - ry}, {c.x, c.y - ry});
    curveTo({c.x + kx, c.y - ry}, {c.x + rx, c.y - ky}, {c.x + rx, c.y});
    close();
}

void ShapePath::apply(cairo_t* cr) const {
    // Drops whatever path the context still holds; otherwise the steps would be added to it.
    cairo_new_path(cr);
    for (const auto& e : elements_) {
        const Point* p = e.points;
        switch (e.kind) {
        case Element::Kind::Move:
            cairo_move_to(cr, p[0].x, p[0].y);
            break;
        case Element::Kind::Line:
            cairo_line_to(cr, p[0].x, p[0].y);
            break;
        case Element::Kind::Curve:
            cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case Element::Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

} // namespace platform::ui
