#pragma once

#include "platform/ui/DimmingView.h"
#include "platform/ui/PopoverView.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace platform::ui {

class PopoverController;

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    // The user closed the popover with a touch outside it (not called for dismissPopover).
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

// Shows a controller's view in a floating box with an arrow pointing at a rectangle of another
// view (a tablet's way to offer a short list or sub-form without leaving the screen). A touch
// anywhere outside the box closes it and is not passed on. It keeps itself alive while shown.
class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    explicit PopoverController(ViewController::Ptr content);
    ~PopoverController();
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    const ViewController::Ptr& contentViewController() const { return content_; }
    Size popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(Size s) { contentSize_ = s; }
    void setDelegate(std::weak_ptr<PopoverControllerDelegate> d) { delegate_ = std::move(d); }

    // `rect` is in `view`'s coordinates; `arrows` the directions allowed (the first that leaves
    // room for the whole box wins, in the order up, down, left, right; else the roomiest).
    void presentFromRect(const Rect& rect, View& view, unsigned arrows, bool animated);
    void dismissPopover(bool animated);
    bool isPopoverVisible() const { return visible_; }
    PopoverArrowDirection popoverArrowDirection() const { return popover_->arrowDirection(); }
    PopoverView& popoverView() { return *popover_; }

private:
    struct Placement {
        PopoverArrowDirection direction;
        Rect frame;
        double arrowPosition;
    };
    Placement place(const Rect& anchor, const Rect& screen, unsigned arrows) const;
    void closedByOutsideTouch();

    ViewController::Ptr content_;
    Size contentSize_{320, 400};
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    std::shared_ptr<DimmingView> backdrop_;
    std::shared_ptr<PopoverView> popover_;
    std::shared_ptr<PopoverController> keepAlive_;
    bool visible_ = false;
};

} // namespace platform::ui
