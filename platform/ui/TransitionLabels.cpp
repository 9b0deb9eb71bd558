/*
 * Finds the labels in a view tree that can be painted on their own, keeps a picture of each, and
 * later paints them apart from the rest of a cross-dissolve. noted() runs before the changes and
 * fills noted_, which the other methods read. carried() runs after the changes; the same result
 * goes to both paint methods, so that a label is either faded out from its picture or drawn live
 * on the way to its new place, not both.
 */
#include "platform/ui/TransitionLabels.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <algorithm>

namespace platform::ui {

namespace {

bool showsFully(const View& v) {
    return !v.isHidden() && v.alpha() >= 0.999;
}

bool showsAtAll(const View& v) {
    return !v.isHidden() && v.alpha() > 0.001;
}

// `v`'s frame in `root`'s local coordinates (its bounds' origin at 0, 0).
Rect frameIn(const View& v, const View& root) {
    // The root may have no superview to convert from, so it is answered here from its bounds size.
    if (&v == &root) {
        return {{0, 0}, root.bounds().size};
    }
    Rect r = v.superview()->convert(v.frame(), &root);
    // convert() gives bounds coordinates, so a scrolled root needs its origin taken off: at origin
    // y 50, a view at y 80 shows at y 30.
    return r.offsetBy(-root.bounds().x(), -root.bounds().y());
}

// Where `label` shows in `root`'s local coordinates now, also while its position animates.
Rect shownIn(const View& label, const View& root) {
    Point shown = label.presentationCenter();
    return frameIn(label, root).offsetBy(shown.x - label.center().x, shown.y - label.center().y);
}

bool within(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() &&
           inner.maxX() <= outer.maxX() && inner.maxY() <= outer.maxY();
}

// Whether nothing painted after `v` in its superview covers `at`.
bool uncovered(const View& v, const Rect& at, const View& root) {
    const auto& siblings = v.superview()->subviews();
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const View::Ptr& s) { return s.get() == &v; });
    // A view with a superview is in that superview's list, so the search above finds it and
    // std::next is valid. Later siblings paint over earlier ones.
    return std::none_of(std::next(it), siblings.end(), [&](const View::Ptr& s) {
        return showsAtAll(*s) && !frameIn(*s, root).intersection(at).isEmpty();
    });
}

// Whether `label` shows in `root` at full strength, uncut and uncovered, so that painting it
// alone looks as painting it in its place does.
bool standsAlone(const View& label, const View& root) {
    // frameIn() goes through the superview, so a detached label has to be turned away first.
    if (!label.superview()) {
        return false;
    }
    Rect at = frameIn(label, root);
    // Each ancestor below root is checked too, since one that is hidden, faded or covered takes
    // the label with it. Running out of superviews before root means the label is outside its
    // tree.
    for (const View* v = &label; v != &root; v = v->superview()) {
        const View* parent = v->superview();
        if (!parent || !showsFully(*v) || !uncovered(*v, at, root)) {
            return false;
        }
        if (parent->clipsToBounds() && !within(at, frameIn(*parent, root))) {
            return false;
        }
    }
    return true;
}

bool among(const std::vector<const View*>& views, const View* v) {
    return std::find(views.begin(), views.end(), v) != views.end();
}

} // namespace

TransitionLabels TransitionLabels::noted(View& root, double scale) {
    // Pending layout is settled first, or the noted frames and pictures would show places the
    // labels are about to leave.
    root.layoutIfNeeded();
    TransitionLabels labels;
    std::vector<View*> pending{&root};
    while (!pending.empty()) {
        View* v = pending.back();
        pending.pop_back();
        for (const auto& sub : v->subviews()) {
            auto* label = dynamic_cast<Label*>(sub.get());
            if (!label) {
                pending.push_back(sub.get());
            } else if (!label->text().empty() && standsAlone(*label, root)) {
                labels.noted_.push_back({sub, label, label->text(), label->textColor(),
                                         shownIn(*label, root), Renderer::snapshot(*label, scale)});
            }
        }
    }
    return labels;
}

std::vector<const View*> TransitionLabels::all() const {
    std::vector<const View*> keys;
    for (const auto& n : noted_) {
        keys.push_back(n.key);
    }
    return keys;
}

std::vector<const View*> TransitionLabels::carried(const View& root) const {
    std::vector<const View*> keys;
    for (const auto& n : noted_) {
        // A label destroyed by the changes fails to lock and counts as left, so it fades out from
        // its stored picture.
        auto label = std::dynamic_pointer_cast<const Label>(n.label.lock());
        if (label && label->text() == n.text && label->textColor() == n.color &&
            standsAlone(*label, root)) {
            keys.push_back(n.key);
        }
    }
    return keys;
}

void TransitionLabels::paintLeft(cairo_t* cr, const std::vector<const View*>& carried,
                                 double alpha) const {
    GraphicsContext ctx(cr);
    for (const auto& n : noted_) {
        if (n.picture && !among(carried, n.key)) {
            ctx.drawImage(*n.picture, n.frame, alpha);
        }
    }
}

void TransitionLabels::paintCarried(cairo_t* cr, const View& root,
                                    const std::vector<const View*>& carried, double progress,
                                    bool offscreen) const {
    for (const auto& n : noted_) {
        auto label = n.label.lock();
        if (!label || !among(carried, n.key)) {
            continue;
        }
        Rect model = frameIn(*label, root);
        // With the old place at x 20 and the present one at x 60, progress 0.25 leaves three
        // quarters of the way: (20 - 60) * 0.75 = -30, so the label is painted at x 30. At
        // progress 1 the shift is zero.
        Rect now = shownIn(*label, root);
        cairo_save(cr);
        // The renderer takes the label's superview's coordinates and draws the label where it
        // shows now; it is moved back toward its old place by what is left of the way.
        cairo_translate(cr,
                        model.x() - label->frame().x() + (n.frame.x() - now.x()) * (1 - progress),
                        model.y() - label->frame().y() + (n.frame.y() - now.y()) * (1 - progress));
        Renderer::render(*label, cr, offscreen);
        cairo_restore(cr);
    }
}

} // namespace platform::ui
