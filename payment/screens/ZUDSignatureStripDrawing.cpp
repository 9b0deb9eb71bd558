/*
 * Paints the signature's vertex strips with cairo. For every three consecutive vertices that span
 * an area, it adds a colour patch to a mesh pattern and the same triangle to the path, then fills
 * the path once with the mesh. A single fill avoids the seams that antialiasing leaves between
 * neighbours filled one by one.
 */
#include "payment/screens/ZUDSignatureStripDrawing.h"

#include <algorithm>
#include <cmath>

namespace payment {

namespace {

struct Corner {
    double x;
    double y;
    // Points into the caller's vertex array, which must outlive the corner.
    const float* color;
};

// Undoes the pad's normalisation: (-0.5, 0.5) in a 200 by 100 view is (50, 25) again, with y
// pointing down.
Corner cornerOf(const ZUDSignaturePoint& p, platform::ui::Size size) {
    return {(p.vertex[0] + 1.0) / 2.0 * size.width, (1.0 - p.vertex[1]) / 2.0 * size.height,
            p.color};
}

// The sign gives the turning sense: (0, 0), (10, 0), (0, 10) yields 100, and -100 with the last
// two swapped.
double doubledArea(const Corner& a, const Corner& b, const Corner& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

double saturated(float component) {
    return std::clamp(static_cast<double>(component), 0.0, 1.0);
}

void addPatch(cairo_pattern_t* mesh, const Corner (&corners)[3]) {
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, corners[0].x, corners[0].y);
    cairo_mesh_pattern_line_to(mesh, corners[1].x, corners[1].y);
    cairo_mesh_pattern_line_to(mesh, corners[2].x, corners[2].y);
    for (unsigned i = 0; i < 3; ++i) {
        const float* c = corners[i].color;
        cairo_mesh_pattern_set_corner_color_rgb(mesh, i, saturated(c[0]), saturated(c[1]),
                                                saturated(c[2]));
    }
    // cairo itself closes the patch back to the first corner.
    cairo_mesh_pattern_end_patch(mesh);
}

// Every triangle goes into the path with the same turning sense, so that the non-zero rule
// fills their union even where neighbours of the strip overlap.
void addTrianglePath(cairo_t* cr, const Corner (&corners)[3], bool reversed) {
    const Corner& a = corners[0];
    const Corner& b = reversed ? corners[2] : corners[1];
    const Corner& c = reversed ? corners[1] : corners[2];
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_line_to(cr, c.x, c.y);
    cairo_close_path(cr);
}

} // namespace

void drawSignatureTriangleStrip(cairo_t* cr, const ZUDSignaturePoint* vertices, size_t count,
                                platform::ui::Size size) {
    if (count < 3) {
        return;
    }
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    cairo_save(cr);
    cairo_new_path(cr);
    bool any = false;
    for (size_t i = 2; i < count; ++i) {
        Corner corners[3] = {cornerOf(vertices[i - 2], size), cornerOf(vertices[i - 1], size),
                             cornerOf(vertices[i], size)};
        double area = doubledArea(corners[0], corners[1], corners[2]);
        // Zero-area triangles join strip sections and paint nothing.
        if (!(std::fabs(area) > 1e-9)) {
            // The negated test also skips an area that is not a number.
            continue;
        }
        addPatch(mesh, corners);
        addTrianglePath(cr, corners, area < 0);
        any = true;
    }
    if (any) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_source(cr, mesh);
        cairo_fill(cr);
    }
    // cairo_save() does not cover the path, so it has to be emptied separately.
    cairo_new_path(cr);
    cairo_restore(cr);
    // cairo_set_source() took its own reference; this drops the local one.
    cairo_pattern_destroy(mesh);
}

} // namespace payment
