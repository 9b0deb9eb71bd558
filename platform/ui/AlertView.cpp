/*
 * Runs an alert from its place in the window's queue to its last delegate call. show hands the
 * alert to the key window, which calls didAppear for the fade in; a press goes through pressButton
 * to dismissWithClickedButton, which fades out, removes the view and reports back to the window.
 * shown_ and dismissing_ guard these steps against running twice, and the delegate is held weakly
 * and looked up again before each call.
 */
#include "platform/ui/AlertView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

const Duration fadeDuration = seconds(0.2);

} // namespace

AlertView::AlertView(std::string title, std::string message,
                     std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : delegate_(std::move(delegate)) {
    setTitle(std::move(title));
    setMessage(std::move(message));
    if (cancelButtonTitle) {
        // The cancel title goes in first, which is what fixes its index at 0.
        hasCancel_ = true;
        titles_.push_back(std::move(*cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles) {
        titles_.push_back(std::move(t));
    }
    rebuildButtons();
}

AlertView::Ptr AlertView::create(std::string title, std::string message,
                                 std::weak_ptr<AlertViewDelegate> delegate,
                                 std::optional<std::string> cancelButtonTitle,
                                 std::vector<std::string> otherButtonTitles) {
    return make<AlertView>(std::move(title), std::move(message), std::move(delegate),
                           std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

void AlertView::rebuildButtons() {
    std::optional<size_t> cancel = hasCancel_ ? std::optional<size_t>(0) : std::nullopt;
    // This also runs in the constructor, where weak_from_this is still empty, so the callback
    // captures this; the buttons that hold it belong to the alert's own panel.
    panel().setButtons(titles_, cancel, [this](size_t i) { pressButton(static_cast<long>(i)); });
}

long AlertView::addButtonWithTitle(std::string title) {
    titles_.push_back(std::move(title));
    rebuildButtons();
    // The new button is the last one, so its index is the count less one.
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) {
        return "";
    }
    return titles_[static_cast<size_t>(index)];
}

long AlertView::firstOtherButtonIndex() const {
    // With a cancel button and one other this is 1; with the cancel button alone, 1 is not below
    // the count of 1 and the result is -1.
    long first = hasCancel_ ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    // Fields of the former style go first, so setting a style twice does not double them, though
    // text typed so far is lost.
    panel().removeTextFields();
    switch (style) {
    case AlertViewStyle::PlainTextInput:
        panel().addTextField();
        break;
    case AlertViewStyle::SecureTextInput:
        panel().addTextField().setSecureTextEntry(true);
        break;
    case AlertViewStyle::LoginAndPasswordInput:
        panel().addTextField().setPlaceholder("Login");
        panel().addTextField().setSecureTextEntry(true);
        panel().textFields().back()->setPlaceholder("Password");
        break;
    case AlertViewStyle::Default:
        break;
    }
    // Comes after the switch because the action belongs on the last field of the new style.
    returnPressesFirstOther();
}

void AlertView::returnPressesFirstOther() {
    if (panel().textFields().empty()) {
        return;
    }
    // The field is part of the alert, so a strong pointer in its action would keep the alert alive
    // for good.
    std::weak_ptr<View> weak = weak_from_this();
    panel().textFields().back()->addAction(ControlEvent::EditingDidEndOnExit, [weak](Control&) {
        auto self = std::static_pointer_cast<AlertView>(weak.lock());
        if (self && self->firstOtherButtonIndex() >= 0) {
            self->pressButton(self->firstOtherButtonIndex());
        }
    });
}

bool AlertView::pressKey(Key key) {
    // Through the button, as a click goes, so that whoever watches it sees the press.
    if (Button* cancel = panel().button(0);
        key == Key::Escape && hasCancel_ && isVisible() && cancel) {
        cancel->sendActions(ControlEvent::TouchUpInside);
        return true;
    }
    if ((key == Key::Return || key == Key::Space) && isVisible() && panel().pressDefaultButton()) {
        return true;
    }
    return AlertBackdrop::pressKey(key);
}

TextField* AlertView::textField(long index) const {
    const auto& fields = panel().textFields();
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) {
        return nullptr;
    }
    return fields[static_cast<size_t>(index)].get();
}

void AlertView::show() {
    if (shown_) {
        return;
    }
    Window* w = Window::keyWindow();
    if (!w) {
        log("AlertView: no window to show the alert on");
        return;
    }
    // Set only once a window is found, so a show that failed for lack of one can be tried again.
    // It is not cleared later, so an alert is shown once.
    shown_ = true;
    window_ = w;
    // shared_from_this needs a shared owner, so an alert must be made through create or another
    // shared pointer.
    w->enqueueAlert(std::static_pointer_cast<AlertView>(shared_from_this()));
}

void AlertView::didAppear() {
    // The start value is set without animation, so that the fade runs from 0 to 1.
    View::performWithoutAnimation([&] { setAlpha(0); });
    View::animate(fadeDuration, [&] { setAlpha(1); });
    if (TextField* f = textField(0)) {
        f->becomeFirstResponder();
    }
}

bool AlertView::isVisible() const {
    // An alert still waiting in the window's queue has no superview and so is not visible.
    return superview() != nullptr && !dismissing_;
}

void AlertView::pressButton(long index) {
    if (dismissing_ || !superview()) {
        return;
    }
    // Keeps the alert alive if the delegate drops its last other reference during the call.
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    // Marked first, so that an alert shown by the delegate's answer comes up at once.
    dismissing_ = true;
    if (auto d = delegate_.lock()) {
        d->alertViewClickedButtonAtIndex(*this, index);
    }
    // Cleared because dismissWithClickedButton returns at once while it is set. For the same
    // reason a dismissal asked for inside the clicked call is ignored, and this press's index is
    // the one reported.
    dismissing_ = false;
    dismissWithClickedButton(index, true);
}

void AlertView::dismissWithClickedButton(long index, bool animated) {
    if (dismissing_ || !shown_) {
        return;
    }
    dismissing_ = true;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (auto d = delegate_.lock()) {
        d->alertViewWillDismissWithButtonIndex(*this, index);
    }
    // Holds self, so the alert lives until the fade has ended. The view is removed before the
    // delegate hears "did dismiss", and the window is told last, unless it closed meanwhile and
    // window_ is null.
    auto finish = [self, index](bool) {
        self->removeFromSuperview();
        if (auto d = self->delegate_.lock()) {
            d->alertViewDidDismissWithButtonIndex(*self, index);
        }
        if (self->window_) {
            self->window_->alertDidGo(*self);
        }
    };
    // An alert dismissed while still queued has nothing to fade, so it finishes at once, with both
    // dismiss calls made.
    if (!superview() || !animated) {
        finish(true);
        return;
    }
    View::animate(
        fadeDuration, [&] { setAlpha(0); }, finish);
}

} // namespace platform::ui
