/*
 * Shows a content controller's view in an arrowed popover, together with a backdrop that closes it
 * when touched. presentFromRect works out a Placement, prepares both views without animation and
 * adds them to the window between the content's will-appear and did-appear calls; dismissPopover
 * takes them away again. While shown, the controller holds a shared pointer to itself, so it must
 * already be owned by a std::shared_ptr when presented. The delegate hears of a close by an
 * outside touch, not of a dismissal from code.
 */
#include "platform/ui/PopoverController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform::ui {

namespace {

const Duration fadeDuration = seconds(0.2);
// The popover keeps this far from the window's edges.
constexpr double margin = 10;

} // namespace

PopoverController::PopoverController(ViewController::Ptr content)
    : content_(std::move(content)), backdrop_(make<DimmingView>(0)), popover_(make<PopoverView>()) {
}

PopoverController::~PopoverController() {
    if (visible_) {
        backdrop_->removeFromSuperview();
        popover_->removeFromSuperview();
    }
}

// Picks a side of the anchor, then sizes the frame, then places the arrow. The direction says
// where the arrow points, so PopoverArrowUp puts the popover below the anchor. The first allowed
// side with enough room wins, in the order of the table.
PopoverController::Placement PopoverController::place(const Rect& anchor, const Rect& screen,
                                                      unsigned arrows) const {
    const double a = PopoverView::arrowHeight, edge = 2 * PopoverView::border;
    Size box{contentSize_.width + edge, contentSize_.height + edge};
    Rect area = screen.insetBy(margin, margin);
    struct Side {
        PopoverArrowDirection direction;
        double room;
        double need;
    };
    const Side sides[] = {
        {PopoverArrowUp, area.maxY() - anchor.maxY(), box.height + a},
        {PopoverArrowDown, anchor.y() - area.y(), box.height + a},
        {PopoverArrowLeft, area.maxX() - anchor.maxX(), box.width + a},
        {PopoverArrowRight, anchor.x() - area.x(), box.width + a},
    };
    const Side* chosen = nullptr;
    for (const Side& s : sides) {
        if (arrows & s.direction) {
            if (s.room >= s.need) {
                chosen = &s;
                break;
            }
            // As long as no side fits, the one with the smallest shortage is kept: for a need of
            // 300, rooms of 200 and 250 fall short by 100 and 50, so the second wins.
            if (!chosen || s.room - s.need > chosen->room - chosen->need) {
                chosen = &s;
            }
        }
    }
    // `chosen` is still null when `arrows` has none of the four direction bits; the popover then
    // goes below the anchor.
    PopoverArrowDirection d = chosen ? chosen->direction : PopoverArrowUp;
    double room = chosen ? chosen->room : sides[0].room;
    bool vertical = d == PopoverArrowUp || d == PopoverArrowDown;
    // The arrow's length is taken off the room before the box is cut to it and then added back, so
    // along this axis the frame is no longer than the room.
    Size size = vertical ? Size{box.width, std::min(box.height, room - a) + a}
                         : Size{std::min(box.width, room - a) + a, box.height};
    size.width = std::min(size.width, area.width());
    size.height = std::min(size.height, area.height());
    // When the bounds cross, the low one wins; std::clamp would be undefined there.
    auto clampTo = [](double v, double lo, double hi) {
        return std::max(lo, std::min(v, hi));
    };
    Rect frame{{0, 0}, size};
    double slack = PopoverView::cornerRadius + PopoverView::arrowWidth / 2;
    if (vertical) {
        frame.origin.x =
            clampTo(anchor.midX() - size.width / 2, area.x(), area.maxX() - size.width);
        frame.origin.y = d == PopoverArrowUp ? anchor.maxY() : anchor.y() - size.height;
        // The tip is worked out apart from the frame, so that the arrow can still point at the
        // anchor's middle after the frame was pushed in from a window edge. The slack keeps it off
        // the rounded corners.
        double tip = clampTo(anchor.midX(), frame.x() + slack, frame.maxX() - slack);
        return {d, frame, tip - frame.x()};
    }
    frame.origin.y = clampTo(anchor.midY() - size.height / 2, area.y(), area.maxY() - size.height);
    frame.origin.x = d == PopoverArrowLeft ? anchor.maxX() : anchor.x() - size.width;
    double tip = clampTo(anchor.midY(), frame.y() + slack, frame.maxY() - slack);
    return {d, frame, tip - frame.y()};
}

void PopoverController::presentFromRect(const Rect& rect, View& view, unsigned arrows,
                                        bool animated) {
    Window* w = view.window();
    if (!w || visible_ || !content_) {
        log("PopoverController: cannot present: not in a window, already shown, or no content");
        return;
    }
    Placement p =
        place(view.convert(rect, nullptr), w->bounds(), arrows ? arrows : PopoverArrowAny);
    // Keeps the controller alive while the popover is on screen, even if the caller drops its own
    // pointer.
    keepAlive_ = shared_from_this();
    visible_ = true;
    // The controller owns the backdrop, so a strong pointer in the touch handler would make the
    // two keep each other alive.
    std::weak_ptr<PopoverController> weak = keepAlive_;
    backdrop_->setOnTouch([weak] {
        if (auto self = weak.lock()) {
            self->closedByOutsideTouch();
        }
    });
    View::Ptr contentView = content_->viewPtr();
    // The starting values are set outside any animation, so that the fade below is the only change
    // that is animated.
    View::performWithoutAnimation([&] {
        backdrop_->setFrame(w->bounds());
        popover_->setFrame(p.frame);
        popover_->setArrow(p.direction, p.arrowPosition);
        popover_->setAlpha(animated ? 0 : 1);
        popover_->layoutIfNeeded();
        contentView->setFrame(popover_->contentView().bounds());
    });
    popover_->contentView().addSubview(contentView);
    content_->sendWillAppear(animated);
    w->addPresentedView(backdrop_);
    w->addPresentedView(popover_);
    auto content = content_;
    auto appeared = [content, animated](bool) {
        content->sendDidAppear(animated);
    };
    if (animated) {
        View::animate(
            fadeDuration, [this] { popover_->setAlpha(1); }, appeared);
    } else {
        appeared(true);
    }
}

void PopoverController::dismissPopover(bool animated) {
    if (!visible_) {
        return;
    }
    // Cleared before the fade starts, so a second dismissal during it returns at the top and a new
    // presentation is accepted.
    visible_ = false;
    backdrop_->setOnTouch({});
    backdrop_->removeFromSuperview();
    // The controller's hold on itself moves into `self` and from there into `gone`, so it lives
    // until the fade has finished.
    auto self = std::exchange(keepAlive_, nullptr);
    content_->sendWillDisappear(animated);
    auto gone = [self, animated](bool) {
        // If the popover was presented again during the fade, its views are in use once more and
        // have to stay where they are.
        if (!self->visible_) {
            self->popover_->removeFromSuperview();
            self->content_->view().removeFromSuperview();
        }
        self->content_->sendDidDisappear(animated);
    };
    if (animated) {
        View::animate(
            fadeDuration, [this] { popover_->setAlpha(0); }, gone);
    } else {
        gone(true);
    }
}

void PopoverController::closedByOutsideTouch() {
    // dismissPopover gives up keepAlive_, which may be the last reference, so this one keeps the
    // object valid for the delegate call.
    auto self = shared_from_this();
    dismissPopover(true);
    if (auto d = delegate_.lock()) {
        d->popoverControllerDidDismissPopover(*this);
    }
}

} // namespace platform::ui
