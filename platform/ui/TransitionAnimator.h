#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/ui/Image.h"
#include "platform/ui/TransitionLabels.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

// Runs View::transition: the view's look before the changes is kept as a picture, and while
// the transition lasts the renderer asks here how to paint the view in place of its content.
// Frames and the end run on timers of the main queue, so virtual time drives them in tests.
class TransitionAnimator {
public:
    static TransitionAnimator& shared();

    void run(View& view, Duration duration, Transition kind, const std::function<void()>& changes,
             std::function<void(bool)> done);

    // Paints `view` for the running transition, in its local coordinates (`size` in points);
    // `paintContent` paints its look now. False when no transition of the view runs.
    bool paint(const View& view, cairo_t* cr, Size size, bool offscreen,
               const std::function<void()>& paintContent);
    // Whether the renderer leaves `view` out of the picture it paints now: a label that a
    // cross-dissolve paints on its own.
    bool holdsBack(const View& view) const;

private:
    struct Running {
        std::weak_ptr<View> view;
        const View* key;
        Transition kind;
        Image::Ptr before;
        TransitionLabels labels;
        TimePoint start;
        Duration duration;
        std::function<void(bool)> done;
        unsigned long serial;
    };

    const Running* find(const View& view) const;
    void finish(unsigned long serial);
    void scheduleFrame();
    void cut(const View& view);

    std::vector<Running> running_;
    unsigned long nextSerial_ = 1;
    std::optional<TimerId> frame_;
    std::vector<std::vector<const View*>> heldBack_;
};

} // namespace platform::ui
