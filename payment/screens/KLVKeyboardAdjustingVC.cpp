/*
 * Moves a form's scroll view out of the keyboard's way and puts it back afterwards. Loading the
 * view registers the observers; a will-show captures the scroll view's inset and offset, the
 * adjustment works from that capture, and a will-hide writes it back and clears it. adjusted_ ties
 * the two ends together: while it is set further show notifications are ignored, and without it a
 * hide does nothing.
 */
#include "payment/screens/KLVKeyboardAdjustingVC.h"

#include <algorithm>
#include <any>

namespace payment {

using platform::ui::EdgeInsets;
using platform::ui::Rect;

namespace {

bool isZero(const EdgeInsets& i) {
    return i.top == 0 && i.left == 0 && i.bottom == 0 && i.right == 0;
}

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
    double x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    double x1 = std::min(a.origin.x + a.width(), b.origin.x + b.width());
    double y1 = std::min(a.origin.y + a.height(), b.origin.y + b.height());
    // Rectangles that merely touch don't intersect: a view ending at y 400 and a keyboard starting
    // at 400 give none.
    if (x1 <= x0 || y1 <= y0) {
        return std::nullopt;
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace

KLVKeyboardAdjustingVC::~KLVKeyboardAdjustingVC() {
    // The observers capture a bare this, so they must be gone before the object is.
    stopListeningForKeyboardNotifications();
}

void KLVKeyboardAdjustingVC::viewDidLoad() {
    KLVViewController::viewDidLoad();
    resetInitialInsetAndOffset();
    startListeningForKeyboardNotifications();
}

double KLVKeyboardAdjustingVC::spacingOfViewToFocusAndKeyboard() const {
    return !KLVIsPad() ? 8.0 : 24.0;
}

void KLVKeyboardAdjustingVC::startListeningForKeyboardNotifications() {
    // Dropping the old registrations first keeps a repeated call from having each notification
    // handled twice.
    stopListeningForKeyboardNotifications();
    auto& centre = platform::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver(keyboardWillHideNotification,
                                            [this](const auto&) { keyboardWillHide(); }));
    observers_.push_back(centre.addObserver(keyboardWillShowNotification,
                                            [this](const auto& n) { keyboardWillShow(n); }));
    if (!!KLVIsPad()) {
        observers_.push_back(centre.addObserver(keyboardDidShowNotification,
                                                [this](const auto& n) { keyboardDidShow(n); }));
    }
}

void KLVKeyboardAdjustingVC::stopListeningForKeyboardNotifications() {
    for (auto id : observers_) {
        platform::NotificationCenter::defaultCenter().removeObserver(id);
    }
    observers_.clear();
}

platform::ui::Size KLVKeyboardAdjustingVC::contentSizeForScrollView() {
    auto scroll = scrollView();
    platform::ui::View* focus = viewToFocus();
    if (!scroll) {
        return {};
    }
    if (!focus || !focus->superview()) {
        return scroll->bounds().size;
    }
    // The frame is in the superview's coordinates, hence the conversion from there. The content
    // ends just below the focused view: at y 300 with height 44 on a phone, the height is 300 + 44
    // + 8 = 352.
    Rect inScroll = focus->superview()->convert(focus->frame(), scroll.get());
    return {view().bounds().width(),
            inScroll.origin.y + focus->frame().height() + spacingOfViewToFocusAndKeyboard()};
}

void KLVKeyboardAdjustingVC::setupInitialOffsetAndInset() {
    auto scroll = scrollView();
    // All-zero values stand for nothing captured yet. Anything else is kept, so that an adjusted
    // inset doesn't replace the original one.
    if (!scroll || !isZero(initialInset_) || initialOffset_.x != 0 || initialOffset_.y != 0) {
        return;
    }
    initialInset_ = scroll->contentInset();
    initialOffset_ = scroll->contentOffset();
}

void KLVKeyboardAdjustingVC::resetInitialInsetAndOffset() {
    initialInset_ = {};
    initialOffset_ = {};
}

void KLVKeyboardAdjustingVC::animateKeyboardForNotification(const platform::Notification& n) {
    auto scroll = scrollView();
    platform::ui::View* focus = viewToFocus();
    auto it = n.userInfo.find(keyboardFrameEndUserInfoKey);
    const Rect* keyboard = it == n.userInfo.end() ? nullptr : std::any_cast<Rect>(&it->second);
    if (!scroll || !focus || !focus->superview() || !keyboard || !view().superview()) {
        return;
    }
    Rect focusInWindow = focus->superview()->convert(focus->frame(), nullptr);
    // A focused view clear of the keyboard needs no move, and the inset and content size stay as
    // they are.
    if (!intersection(focusInWindow, *keyboard)) {
        return;
    }
    Rect viewInWindow = view().superview()->convert(view().frame(), nullptr);
    auto overlap = intersection(viewInWindow, *keyboard);
    double covered = overlap ? overlap->height() : 0;
    EdgeInsets inset = initialInset_;
    // The larger value wins rather than the sum: with 200 covered and an initial bottom of 50 the
    // inset is 200.
    inset.bottom = std::max(covered, initialInset_.bottom);
    scroll->setContentInset(inset);
    scroll->setContentSize(contentSizeForScrollView());
    double spacing = spacingOfViewToFocusAndKeyboard();
    Rect target = focus->superview()->convert(focus->frame(), scroll.get());
    target.origin.y -= spacing;
    // The spacing goes on both sides: y 300 and height 44 on a phone become 292 and 60.
    target.size.height += 2 * spacing;
    // Our scroll view counts the content under its insets as in sight: reaching below by the
    // bottom inset puts the focused view above the keyboard rather than behind it.
    target.size.height += inset.bottom;
    scroll->scrollRectToVisible(target, true);
}

void KLVKeyboardAdjustingVC::keyboardWillShow(const platform::Notification& n) {
    if (adjusted_) {
        return;
    }
    // Captured here on pads too, since keyboardDidShow adjusts from initialInset_ without
    // capturing anything itself.
    setupInitialOffsetAndInset();
    if (!KLVIsPad()) {
        animateKeyboardForNotification(n);
        adjusted_ = true;
    }
}

void KLVKeyboardAdjustingVC::keyboardDidShow(const platform::Notification& n) {
    if (adjusted_) {
        return;
    }
    animateKeyboardForNotification(n);
    adjusted_ = true;
}

void KLVKeyboardAdjustingVC::keyboardWillHide() {
    if (!adjusted_) {
        return;
    }
    if (auto scroll = scrollView()) {
        scroll->setContentInset(initialInset_);
        scroll->setContentOffset(initialOffset_, false);
    }
    // Must follow the restore, which reads these values; once they are cleared, the next show can
    // capture afresh.
    resetInitialInsetAndOffset();
    adjusted_ = false;
}

} // namespace payment
