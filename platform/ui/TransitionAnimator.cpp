/*
 * Animates a view from its old look to its new one, using a picture of the old look and the live
 * content. run() takes the picture, applies the changes and records an entry; one timer then asks
 * for redraws while another ends the entry. On a redraw, paint() derives the progress from the
 * clock and paints in place of the content. heldBack_ works as a stack around each painting step,
 * and holdsBack() answers from it.
 */
#include "platform/ui/TransitionAnimator.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/Renderer.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr Duration frameInterval = std::chrono::microseconds(16667);
// The picture of the old look is kept at twice the point size, as sharp as the screens we use.
constexpr double snapshotScale = 2;

double easeInOut(double t) {
    // The two halves meet at 0.5 and mirror each other: 0.25 gives 0.125 and 0.75 gives 0.875.
    return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

void paintImage(cairo_t* cr, const Image& image, Size size, double alpha) {
    cairo_save(cr);
    // The first scaling stretches the picture to the size asked for, which may differ from its own
    // if the view was resized; the second undoes its pixel density. The lower bound of 1 avoids
    // dividing by zero for an empty picture.
    cairo_scale(cr, size.width / std::max(1.0, image.size().width),
                size.height / std::max(1.0, image.size().height));
    cairo_scale(cr, 1 / image.scale(), 1 / image.scale());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void paintWithAlpha(cairo_t* cr, double alpha, const std::function<void()>& paint) {
    // The content is painted into a group and faded as a whole, so overlapping parts do not show
    // through each other.
    cairo_push_group(cr);
    paint();
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

} // namespace

TransitionAnimator& TransitionAnimator::shared() {
    // The animator is never destroyed, so timer callbacks that captured `this` stay valid.
    static TransitionAnimator* animator = new TransitionAnimator();
    return *animator;
}

void TransitionAnimator::run(View& view, Duration duration, Transition kind,
                             const std::function<void()>& changes, std::function<void(bool)> done) {
    cut(view);
    TransitionLabels labels;
    if (kind == Transition::CrossDissolve) {
        labels = TransitionLabels::noted(view, snapshotScale);
    }
    // The noted labels stay out of the old picture, because paint() draws them separately.
    heldBack_.push_back(labels.all());
    Image::Ptr before = Renderer::contentSnapshot(view, snapshotScale);
    heldBack_.pop_back();
    if (changes) {
        changes();
    }
    unsigned long serial = nextSerial_++;
    // The clock is read after the changes have run, so slow changes do not shorten the animation.
    running_.push_back({view.weak_from_this(), &view, kind, std::move(before), std::move(labels),
                        mainQueue().clock().now(), duration, std::move(done), serial});
    view.setNeedsDisplay();
    scheduleFrame();
    // The timer carries the serial, not the view: after a cut it finds no entry and cannot end the
    // transition that took its place.
    mainQueue().after(duration, [this, serial] { finish(serial); });
}

// A transition of the view that still runs ends now; its completion still comes later, never
// from here.
void TransitionAnimator::cut(const View& view) {
    auto old = std::find_if(running_.begin(), running_.end(),
                            [&](const Running& r) { return r.key == &view; });
    if (old == running_.end()) {
        return;
    }
    auto done = std::move(old->done);
    running_.erase(old);
    if (done) {
        mainQueue().async([done = std::move(done)] { done(false); });
    }
}

void TransitionAnimator::finish(unsigned long serial) {
    auto it = std::find_if(running_.begin(), running_.end(),
                           [&](const Running& r) { return r.serial == serial; });
    if (it == running_.end()) {
        return;
    }
    auto done = std::move(it->done);
    auto view = it->view.lock();
    // The entry goes before the completion runs, since that may start another transition and so
    // alter running_.
    running_.erase(it);
    if (view) {
        view->setNeedsDisplay();
    }
    if (done) {
        done(true);
    }
}

// Redraws the views in transition once a frame; a cleared main queue (a new test loop) drops
// the pending frame, hence the check that it is still there.
void TransitionAnimator::scheduleFrame() {
    if (running_.empty() || (frame_ && mainQueue().core().hasTimer(*frame_))) {
        return;
    }
    frame_ = mainQueue().after(frameInterval, [this] {
        // Cleared before the chain goes on, so the last call can set the next frame; it stops once
        // nothing is running.
        frame_.reset();
        for (const auto& r : running_) {
            if (auto v = r.view.lock()) {
                v->setNeedsDisplay();
            }
        }
        scheduleFrame();
    });
}

const TransitionAnimator::Running* TransitionAnimator::find(const View& view) const {
    for (const auto& r : running_) {
        // The address alone is not enough, as a new view may be created where a destroyed one was.
        if (r.key == &view && !r.view.expired()) {
            return &r;
        }
    }
    return nullptr;
}

bool TransitionAnimator::holdsBack(const View& view) const {
    return std::any_of(heldBack_.begin(), heldBack_.end(), [&](const auto& held) {
        return std::find(held.begin(), held.end(), &view) != held.end();
    });
}

bool TransitionAnimator::paint(const View& view, cairo_t* cr, Size size, bool offscreen,
                               const std::function<void()>& paintContent) {
    const Running* r = running_.empty() ? nullptr : find(view);
    if (!r) {
        return false;
    }
    double span = std::chrono::duration<double>(r->duration).count();
    double elapsed = std::chrono::duration<double>(mainQueue().clock().now() - r->start).count();
    // A transition without duration is at its end at once, which also avoids dividing by zero.
    double t = span <= 0 ? 1 : easeInOut(std::clamp(elapsed / span, 0.0, 1.0));
    if (r->kind == Transition::CrossDissolve) {
        auto carried = r->labels.carried(view);
        heldBack_.push_back(carried);
        // The new content fades in while the old picture fades out: a quarter of the way through,
        // t is 0.125 and the picture is painted at 0.875.
        paintWithAlpha(cr, t, paintContent);
        heldBack_.pop_back();
        if (r->before) {
            paintImage(cr, *r->before, size, 1 - t);
        }
        r->labels.paintLeft(cr, carried, 1 - t);
        r->labels.paintCarried(cr, view, carried, t, offscreen);
        return true;
    }
    // Turning about the vertical axis, drawn without perspective (so both directions look
    // alike): the old face narrows to an edge, then the new face widens from it.
    double across = std::cos(M_PI * t);
    // Edge-on there is nothing to see, and a scale of zero would put the cairo context into an
    // error state.
    if (across == 0) {
        return true;
    }
    cairo_save(cr);
    // Moving the origin to the middle makes the view narrow about its centre line: at width 100
    // and a scale of 0.5 it covers 25 to 75.
    cairo_translate(cr, size.width / 2, 0);
    cairo_scale(cr, std::fabs(across), 1);
    cairo_translate(cr, -size.width / 2, 0);
    if (across > 0) {
        if (r->before) {
            paintImage(cr, *r->before, size, 1);
        }
    } else {
        paintContent();
    }
    cairo_restore(cr);
    return true;
}

} // namespace platform::ui
