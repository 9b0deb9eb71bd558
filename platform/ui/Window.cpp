/*
 * Routes touches, scrolls, keys and text into one tree of views and keeps the order of its layers:
 * the root screen at the back, presented and input views over it, alerts on top. The Began phase
 * of a touch settles its target, the list it may drag and whether the later phases are captured. A
 * key is offered to the focused view, then to the front modal and the screen's buttons, and last
 * to scrolling. Alerts are shown one at a time while the others wait in a queue. Code that depends
 * on positions lays the tree out first.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureArena.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/KeyViewLoop.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenKeyButtons.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::ui {

namespace {

// How far a touch moves before a list under it scrolls instead of the press going on.
constexpr double dragThreshold = 8;
// What one arrow key press scrolls, and what a page scroll keeps of the last page.
constexpr double lineStep = 40;

// The slot does not own the window, so the destructor has to empty it.
Window*& keyWindowSlot() {
    static Window* key = nullptr;
    return key;
}

// One hidden or fully transparent ancestor is enough: a button with alpha 1 in a bar with alpha 0
// is out of sight. Position and clipping are not looked at.
bool inSight(const View& view) {
    for (const View* v = &view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0) {
            return false;
        }
    }
    return true;
}

// Holds the alerts: touches pass through where no alert is.
class AlertLayer : public View {
public:
    bool paintsItself() const override { return false; }
    void layoutSubviews() override {
        for (auto& alert : subviews()) {
            alert->setFrame(bounds());
        }
    }
    View* hitTest(Point p) override {
        View* hit = View::hitTest(p);
        return hit == this ? nullptr : hit;
    }
};

} // namespace

Window::Window(DeviceProfile profile)
    : profile_(std::move(profile)), alertLayer_(make<AlertLayer>()),
      gestures_(std::make_unique<GestureArena>([this] {
          // A gesture has won, so the press under it is cancelled at the last known point. The
          // target is taken out before the call, so no later phase of this touch reaches it.
          if (View::Ptr target = std::exchange(touched_, nullptr)) {
              target->touchesCancelled({TouchPhase::Cancelled, lastTouch_});
          }
      })) {
    setFrame({{0, 0}, profile_.screenSize});
    alertLayer_->setFrame(bounds());
    addSubview(alertLayer_);
}

Window::~Window() {
    // Another window may have become key since, and its entry must stay.
    if (keyWindowSlot() == this) {
        keyWindowSlot() = nullptr;
    }
    for (auto& alert : waitingAlerts_) {
        alert->windowDidClose();
    }
    if (alertLayer_) {
        for (auto& view : alertLayer_->subviews()) {
            if (auto* alert = dynamic_cast<AlertView*>(view.get())) {
                alert->windowDidClose();
            }
        }
    }
}

Window* Window::keyWindow() {
    return keyWindowSlot();
}

void Window::makeKeyAndVisible() {
    keyWindowSlot() = this;
    markNeedsDisplay();
}

void Window::setProfile(const DeviceProfile& profile) {
    profile_ = profile;
    setFrame({{0, 0}, profile_.screenSize});
}

// The new view has its frame before the will-hook runs, and both did-hooks wait until the swap is
// complete. A null controller leaves the window without a screen.
void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (root_ == vc) {
        return;
    }
    // Keeps the old controller alive until its last hook has run, even if root_ was its only
    // owner.
    auto old = root_;
    if (old) {
        old->sendWillDisappear(false);
        old->view().removeFromSuperview();
    }
    root_ = std::move(vc);
    if (root_) {
        View::Ptr v = root_->viewPtr();
        v->setFrame(bounds());
        root_->sendWillAppear(false);
        // Index 0 keeps the screen beneath presented views, the input view and the alerts.
        insertSubview(v, 0);
    }
    if (old) {
        old->sendDidDisappear(false);
    }
    if (root_) {
        root_->sendDidAppear(false);
    }
}

// Inserting at the alert layer's own index pushes that layer up by one: root, alerts becomes root,
// view, alerts. The newest presented view is thus in front of the earlier ones but still under any
// alert.
void Window::addPresentedView(const View::Ptr& view) {
    auto it = std::find(subviews().begin(), subviews().end(), alertLayer_);
    insertSubview(view, static_cast<size_t>(it - subviews().begin()));
}

void Window::postKeyboardNotification(const char* name, const Rect& endFrame) {
    NotificationCenter::defaultCenter().post(
        Notification{name, this, {{keyboardFrameEndUserInfoKey, endFrame}}});
}

// Replacing one input view by another posts a full hide pair for the old before the show pair for
// the new. Showing the current one again posts nothing.
void Window::showInputView(const View::Ptr& view) {
    if (!view || view == inputView_) {
        return;
    }
    hideInputView(inputView_.get());
    // A view without a height of its own gets the profile's keyboard height. In a window 480 high,
    // a view 200 high is placed at y 280.
    double height = view->frame().height() > 0 ? view->frame().height() : profile_.keyboardHeight;
    Rect frame{0, bounds().height() - height, bounds().width(), height};
    postKeyboardNotification(keyboardWillShowNotification, frame);
    inputView_ = view;
    view->setFrame(frame);
    addPresentedView(view);
    postKeyboardNotification(keyboardDidShowNotification, frame);
}

// Acts only on the view now shown, so a late call for one that was already replaced does not take
// its successor down.
void Window::hideInputView(const View* view) {
    if (!inputView_ || inputView_.get() != view) {
        return;
    }
    Rect frame = inputView_->frame();
    // The end frame keeps its size and lies just under the bottom edge.
    frame.origin.y = bounds().height();
    postKeyboardNotification(keyboardWillHideNotification, frame);
    // The slot is emptied first and the local pointer keeps the view alive, so observers of the
    // did-hide notification find no input view.
    View::Ptr gone = std::exchange(inputView_, nullptr);
    gone->removeFromSuperview();
    postKeyboardNotification(keyboardDidHideNotification, frame);
}

Rect Window::softKeyboardFrame() const {
    double height = profile_.softKeyboardHeight(bounds().size);
    return {0, bounds().height() - height, bounds().width(), height};
}

// Adds no view: it records the state and tells observers which area is covered. The flag is set
// before posting, so an observer that calls back in does not post again.
void Window::showSoftKeyboard() {
    if (softKeyboardShown_ || !profile_.softKeyboard) {
        return;
    }
    softKeyboardShown_ = true;
    Rect frame = softKeyboardFrame();
    postKeyboardNotification(keyboardWillShowNotification, frame);
    postKeyboardNotification(keyboardDidShowNotification, frame);
}

// The keyboard stays while the focus is on a text field without its own input view.
// setFirstResponder stores the new view before it tells the old one, so a hide asked for at that
// moment already sees the field that takes over.
void Window::hideSoftKeyboard() {
    auto* next = dynamic_cast<TextField*>(firstResponder_);
    if (!softKeyboardShown_ || (next && !next->inputView())) {
        return;
    }
    softKeyboardShown_ = false;
    Rect frame = softKeyboardFrame();
    frame.origin.y = bounds().height();
    postKeyboardNotification(keyboardWillHideNotification, frame);
    postKeyboardNotification(keyboardDidHideNotification, frame);
}

// An alert on its way out does not count as current, so a new one can come up while the old one is
// still leaving.
void Window::enqueueAlert(const std::shared_ptr<AlertView>& alert) {
    if (currentAlert()) {
        waitingAlerts_.push_back(alert);
        return;
    }
    alert->setFrame(bounds());
    alertLayer_->addSubview(alert);
    alert->didAppear();
}

// Also takes out an alert that was still waiting and never came up. The next one follows only when
// no other alert is in front.
void Window::alertDidGo(AlertView& alert) {
    auto it = std::find_if(waitingAlerts_.begin(), waitingAlerts_.end(),
                           [&](auto& a) { return a.get() == &alert; });
    if (it != waitingAlerts_.end()) {
        waitingAlerts_.erase(it);
    }
    if (currentAlert() || waitingAlerts_.empty()) {
        return;
    }
    // The copy keeps the alert alive once it has left the queue. With no current alert,
    // enqueueAlert shows it at once instead of queuing it again.
    auto next = waitingAlerts_.front();
    waitingAlerts_.pop_front();
    enqueueAlert(next);
}

// Walks from the front-most subview backwards and passes over alerts that are being dismissed.
AlertView* Window::currentAlert() const {
    for (auto it = alertLayer_->subviews().rbegin(); it != alertLayer_->subviews().rend(); ++it) {
        auto* alert = dynamic_cast<AlertView*>(it->get());
        if (alert && !alert->isDismissing()) {
            return alert;
        }
    }
    return nullptr;
}

void Window::layoutSubviews() {
    alertLayer_->setFrame(bounds());
    if (!root_) {
        return;
    }
    root_->view().setFrame(bounds());
    for (auto vc = root_->presentedViewController(); vc; vc = vc->presentedViewController()) {
        if (vc->dimming_) {
            vc->dimming_->setFrame(bounds());
        }
        // A controller being dismissed keeps its frame, so a layout pass during the transition
        // does not put it back in place. Its shade still follows the window's size.
        if (!vc->isBeingDismissed()) {
            vc->view().setFrame(vc->presentedFrame(*this));
        }
    }
}

void Window::render(cairo_t* cr, double scale) {
    layoutTree();
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    Renderer::render(*this, cr, false);
    cairo_restore(cr);
    // Arms markNeedsDisplay again, which calls the handler only for the first change after a
    // render.
    needsDisplay_ = false;
}

Image::Ptr Window::snapshot(double scale) {
    // Zero or a negative scale stands for the profile's own scale.
    if (scale <= 0) {
        scale = profile_.scale;
    }
    layoutTree();
    return Image::render(bounds().size, scale, [&](GraphicsContext& ctx) {
        // Areas that no view paints come out white. A snapshot leaves needsDisplay_ alone, so a
        // pending screen render still happens.
        ctx.fillRect(bounds(), Color::whiteColor());
        Renderer::render(*this, ctx.cairo(), true);
    });
}

Bytes Window::snapshotPNG(double scale) {
    return snapshot(scale)->pngData();
}

void Window::setNeedsDisplayHandler(std::function<void()> handler) {
    needsDisplayHandler_ = std::move(handler);
}

void Window::markNeedsDisplay() {
    if (needsDisplay_) {
        return;
    }
    needsDisplay_ = true;
    if (needsDisplayHandler_) {
        needsDisplayHandler_();
    }
}

View* Window::hitTest(Point p) {
    layoutTree();
    View* hit = View::hitTest(p);
    return hit == this ? nullptr : hit;
}

bool Window::capturesPointAt(Point p) {
    // While input is ignored the drawn layer takes every pointer event, so the page below
    // does not get them either.
    if (Application::isIgnoringInteraction()) {
        return true;
    }
    layoutTree();
    // Goes by what is painted, not by what takes touches, so a point on a painted view is captured
    // even when hitTest finds no target. A web view or the bare window leaves the point to the
    // page below.
    View* top = paintedViewAt(p);
    return top && top != this && !dynamic_cast<WebView*>(top);
}

// Returns whether the window took the event. After Began the answer no longer depends on the
// position, so a press that slides onto a web view still belongs to the window.
bool Window::sendTouch(TouchPhase phase, Point p) {
    Touch touch{phase, p};
    lastTouch_ = p;
    if (Application::isIgnoringInteraction()) {
        touched_.reset();
        return true;
    }
    if (phase == TouchPhase::Began) {
        touched_.reset();
        touchCaptured_ = capturesPointAt(p);
        if (!touchCaptured_) {
            return false;
        }
        View* hit = hitTest(p);
        // Owning the target keeps it alive for the whole touch, even if it leaves the tree.
        touched_ = hit ? hit->shared_from_this() : nullptr;
        beginDragScroll(hit, p);
        gestures_->begin(hit, touch);
        // The arena gets Began before the view does and may cancel the press through the
        // constructor's callback, so touched_ is tested again afterwards.
        gestures_->deliver(touch);
        if (touched_) {
            touched_->touchesBegan(touch);
        }
        return true;
    }
    if (touchCaptured_) {
        // Gestures get the phase even when the press has lost its target, so one that took over
        // can go on to its end.
        gestures_->deliver(touch);
    }
    if (dragScroll(touch)) {
        return true;
    }
    View::Ptr target = touched_;
    if (!target) {
        // The press was cancelled or never had a target, yet a captured touch stays with the
        // window.
        return touchCaptured_;
    }
    switch (phase) {
    case TouchPhase::Moved:
        target->touchesMoved(touch);
        break;
    case TouchPhase::Ended:
        // Cleared before the call, so the arena's callback cannot cancel a press that has already
        // ended if the handler sets it off.
        touched_.reset();
        target->touchesEnded(touch);
        break;
    case TouchPhase::Cancelled:
        touched_.reset();
        target->touchesCancelled(touch);
        break;
    case TouchPhase::Began:
        break;
    }
    return true;
}

void Window::beginDragScroll(View* hit, Point p) {
    drag_ = {};
    for (View* v = hit; v; v = v->superview()) {
        if (dynamic_cast<ScrollView*>(v)) {
            return; // its own pan gesture moves it
        }
        if (auto* area = dynamic_cast<ScrollArea*>(v)) {
            // The nearest list wins. Its offset at the start is kept, so each move is worked out
            // from there instead of adding up small steps.
            drag_ = {std::static_pointer_cast<View>(area->shared_from_this()), p,
                     area->contentOffsetY(), false};
            return;
        }
    }
}

// Once a touch has moved past the threshold, the press under it is cancelled and the list
// follows the finger until it lifts.
bool Window::dragScroll(const Touch& touch) {
    // The list is held weakly: if it goes away during the touch, the drag ends and the events go
    // to the pressed view again.
    auto area = std::static_pointer_cast<ScrollArea>(drag_.area.lock());
    if (!area) {
        return false;
    }
    double dy = touch.windowLocation.y - drag_.start.y;
    // Only vertical movement counts, and it must exceed 8: from y 100, a move to 108 leaves the
    // press alone and one to 109 starts the drag.
    if (!drag_.dragging && touch.phase == TouchPhase::Moved && std::fabs(dy) > dragThreshold) {
        drag_.dragging = true;
        if (View::Ptr target = std::exchange(touched_, nullptr)) {
            target->touchesCancelled(touch);
        }
    }
    if (!drag_.dragging) {
        // Lifted before the threshold: the list is forgotten, and returning false lets the pressed
        // view get its Ended.
        if (touch.phase != TouchPhase::Moved) {
            drag_ = {};
        }
        return false;
    }
    // With a starting offset of 50, a finger going from y 200 up to 170 gives dy -30 and offset
    // 80. The last phase is applied too before the drag is cleared.
    area->setContentOffsetY(drag_.offsetAtStart - dy);
    if (touch.phase != TouchPhase::Moved) {
        drag_ = {};
    }
    return true;
}

bool Window::tapAt(Point p) {
    if (!sendTouch(TouchPhase::Began, p)) {
        return false;
    }
    return sendTouch(TouchPhase::Ended, p);
}

bool Window::sendScroll(Point p, Point delta) {
    if (!capturesPointAt(p)) {
        return false;
    }
    // capturesPointAt answers true while input is ignored, so this check is needed to swallow the
    // scroll without moving anything.
    if (Application::isIgnoringInteraction()) {
        return true;
    }
    // Goes outwards from the innermost view until one moves, so an outer list takes over when the
    // inner one refuses. The event counts as taken even if nothing moved, as the point is
    // captured.
    for (View* v = hitTest(p); v; v = v->superview()) {
        if (v->scrollBy(delta)) {
            return true;
        }
    }
    return true;
}

bool Window::sendText(const std::string& text) {
    View* target = keyTarget();
    return target && target->insertText(text);
}

// The focused view comes first so that it can use Return, Tab or the arrows itself; the later
// steps see only what it refused.
bool Window::sendKey(Key key) {
    View* target = keyTarget();
    if (target && target->pressKey(key)) {
        return true;
    }
    if ((key == Key::Tab || key == Key::BackTab) && tabThroughFields(key == Key::BackTab)) {
        return true;
    }
    Responder* modal = modalResponder();
    if (modal && modal->pressKey(key)) {
        return true;
    }
    if ((key == Key::Return || key == Key::Escape) && pressScreenButton(key)) {
        return true;
    }
    // An alert or presented screen in front keeps every key from the page behind it.
    return scrollByKey(key) || modal;
}

View* Window::keyTarget() const {
    if (!firstResponder_) {
        return nullptr;
    }
    // A button taken out of sight (its bar hidden, its screen faded out) keeps the focus but no
    // longer takes the keys, which belong to the page then.
    if (dynamic_cast<Button*>(firstResponder_) && !inSight(*firstResponder_)) {
        return nullptr;
    }
    if (!modalResponder()) {
        return firstResponder_;
    }
    // With a modal in front, a focused view behind it remains first responder but gets no keys
    // until the modal has gone.
    return firstResponder_->isDescendantOf(&frontLayer()) ? firstResponder_ : nullptr;
}

bool Window::tabThroughFields(bool backwards) {
    KeyViewLoop loop(frontLayer(), KeyViewLoop::Stops::FieldsAndButtons);
    // Starts from keyTarget, not firstResponder_, so a focused view behind a modal is not taken as
    // the starting point.
    View* next = loop.next(keyTarget(), backwards, true);
    if (!next || !next->becomeFirstResponder()) {
        return false;
    }
    if (auto* field = dynamic_cast<TextField*>(next)) {
        field->selectAll();
    }
    return true;
}

bool Window::pressScreenButton(Key key) {
    ScreenKeyButtons buttons(frontLayer());
    // The caller passes only Return or Escape, so the other branch means Escape. The button gets
    // the action of a finished tap without any touch phases.
    Button* button = key == Key::Return ? buttons.defaultButton() : buttons.backButton();
    if (!button) {
        return false;
    }
    button->sendActions(ControlEvent::TouchUpInside);
    return true;
}

bool Window::focusNextField(View& from) {
    // A field that is no longer part of the screen in front (its alert is going) has no next.
    KeyViewLoop loop(frontLayer());
    const auto& fields = loop.views();
    if (std::find(fields.begin(), fields.end(), &from) == fields.end()) {
        return false;
    }
    View* next = loop.next(&from, false, false);
    return next && next->becomeFirstResponder();
}

bool Window::hasModalInFront() const {
    return modalResponder() != nullptr;
}

// Alerts rank above presented screens, and of those the last in the chain that is not being
// dismissed wins. If the root presents A and A presents B, the answer is B, and A once B is being
// dismissed.
Responder* Window::modalResponder() const {
    if (AlertView* alert = currentAlert()) {
        return alert;
    }
    Responder* front = nullptr;
    for (auto vc = root_ ? root_->presentedViewController() : nullptr; vc;
         vc = vc->presentedViewController()) {
        if (!vc->isBeingDismissed()) {
            front = vc.get();
        }
    }
    return front;
}

// Key handling searches only this tree, which keeps it off the screens behind a modal. With no
// modal it is the whole window.
View& Window::frontLayer() const {
    Responder* modal = modalResponder();
    if (auto* view = dynamic_cast<View*>(modal)) {
        return *view;
    }
    if (auto* vc = dynamic_cast<ViewController*>(modal)) {
        return vc->view();
    }
    return *const_cast<Window*>(this);
}

namespace {

// The front-most view of the tree under `v` (innermost first) that moves by `delta`.
bool scrollFrontMost(View& v, Point delta) {
    if (v.isHidden() || v.alpha() <= 0) {
        return false;
    }
    const auto& subs = v.subviews();
    // Later subviews lie in front, so the walk goes backwards. The view itself is asked only after
    // everything under it has refused.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (scrollFrontMost(**it, delta)) {
            return true;
        }
    }
    return v.scrollBy(delta);
}

} // namespace

bool Window::scrollByKey(Key key) {
    // A page is the window height less 40, but at least 40: a height of 480 gives 440, and one of
    // 60 gives 40.
    double page = std::max(lineStep, bounds().height() - lineStep);
    double dy = 0;
    switch (key) {
    case Key::Up:
        dy = -lineStep;
        break;
    case Key::Down:
        dy = lineStep;
        break;
    case Key::PageUp:
        dy = -page;
        break;
    case Key::PageDown:
        dy = page;
        break;
    case Key::Home:
        // Home and End ask for a distance far beyond usual content and leave it to scrollBy to
        // stop at the edge.
        dy = -1e9;
        break;
    case Key::End:
        dy = 1e9;
        break;
    default:
        return false;
    }
    return scrollFrontMost(frontLayer(), {0, dy});
}

// Null takes the focus away. A view must already be in this window, or the focus stays where it
// was.
bool Window::setFirstResponder(View* view) {
    if (view == firstResponder_) {
        return true;
    }
    if (view && view->window() != this) {
        log("Window: a view outside the window cannot take the keys");
        return false;
    }
    View* old = firstResponder_;
    // Stored before either view is told, so both callbacks already see the new first responder.
    firstResponder_ = view;
    if (old) {
        old->didResignFirstResponder();
    }
    if (view) {
        view->didBecomeFirstResponder();
        KeyViewLoop::reveal(*view);
    }
    if (firstResponderHandler_) {
        firstResponderHandler_(view);
    }
    return true;
}

void Window::setFirstResponderHandler(std::function<void(View*)> handler) {
    firstResponderHandler_ = std::move(handler);
}

std::vector<Rect> Window::visibleWebViewFrames() {
    std::vector<Rect> out;
    for (const auto& placement : visibleWebViews()) {
        out.push_back(placement.frame);
    }
    return out;
}

std::vector<Window::WebViewPlacement> Window::visibleWebViews() {
    layoutTree();
    std::vector<WebViewPlacement> out;
    // The window's own bounds are the first clip; the walk down narrows it.
    collectWebViews(*this, convert(bounds(), nullptr), out);
    return out;
}

void Window::collectWebViews(View& v, const Rect& clip, std::vector<WebViewPlacement>& out) {
    if (v.isHidden() || v.alpha() <= 0) {
        return;
    }
    Rect frame = v.convert(v.bounds(), nullptr);
    if (auto* web = dynamic_cast<WebView*>(&v)) {
        // Both the full frame and its visible part are passed on, so a page scrolled out of its
        // list is still reported. Pages further back in the tree come first.
        out.push_back({web, frame, frame.intersection(clip)});
    }
    // Only a view that clips narrows the area for its subviews. A clipping list from y 100 to 300
    // leaves a page from 250 to 350 visible between 250 and 300.
    Rect inner = v.clipsToBounds() ? frame.intersection(clip) : clip;
    for (auto& sub : v.subviews()) {
        collectWebViews(*sub, inner, out);
    }
}

} // namespace platform::ui
