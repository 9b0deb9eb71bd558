#include "platform/ui/Window.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

#include <algorithm>

namespace platform::ui {

namespace {

Window*& keyWindowSlot() {
    static Window* key = nullptr;
    return key;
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
    : profile_(std::move(profile)), alertLayer_(make<AlertLayer>()) {
    setFrame({{0, 0}, profile_.screenSize});
    alertLayer_->setFrame(bounds());
    addSubview(alertLayer_);
}

Window::~Window() {
    if (keyWindowSlot() == this) {
        keyWindowSlot() = nullptr;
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

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (root_ == vc) {
        return;
    }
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
        insertSubview(v, 0);
    }
    if (old) {
        old->sendDidDisappear(false);
    }
    if (root_) {
        root_->sendDidAppear(false);
    }
}

void Window::addPresentedView(const View::Ptr& view) {
    auto it = std::find(subviews().begin(), subviews().end(), alertLayer_);
    insertSubview(view, static_cast<size_t>(it - subviews().begin()));
}

void Window::enqueueAlert(const std::shared_ptr<AlertView>& alert) {
    if (currentAlert()) {
        waitingAlerts_.push_back(alert);
        return;
    }
    alert->setFrame(bounds());
    alertLayer_->addSubview(alert);
    alert->didAppear();
}

void Window::alertDidGo(AlertView& alert) {
    auto it = std::find_if(waitingAlerts_.begin(), waitingAlerts_.end(),
                           [&](auto& a) { return a.get() == &alert; });
    if (it != waitingAlerts_.end()) {
        waitingAlerts_.erase(it);
    }
    if (currentAlert() || waitingAlerts_.empty()) {
        return;
    }
    auto next = waitingAlerts_.front();
    waitingAlerts_.pop_front();
    enqueueAlert(next);
}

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
    needsDisplay_ = false;
}

Image::Ptr Window::snapshot(double scale) {
    if (scale <= 0) {
        scale = profile_.scale;
    }
    layoutTree();
    return Image::render(bounds().size, scale, [&](GraphicsContext& ctx) {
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
    layoutTree();
    View* top = paintedViewAt(p);
    return top && top != this && !dynamic_cast<WebView*>(top);
}

bool Window::sendTouch(TouchPhase phase, Point p) {
    Touch touch{phase, p};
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
        touched_ = hit ? hit->shared_from_this() : nullptr;
        if (touched_) {
            touched_->touchesBegan(touch);
        }
        return true;
    }
    View::Ptr target = touched_;
    if (!target) {
        return touchCaptured_;
    }
    switch (phase) {
    case TouchPhase::Moved:
        target->touchesMoved(touch);
        break;
    case TouchPhase::Ended:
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
    for (View* v = hitTest(p); v; v = v->superview()) {
        if (v->scrollBy(delta)) {
            return true;
        }
    }
    return true;
}

bool Window::sendText(const std::string& text) {
    return firstResponder_ && firstResponder_->insertText(text);
}

bool Window::sendKey(Key key) {
    return firstResponder_ && firstResponder_->pressKey(key);
}

bool Window::setFirstResponder(View* view) {
    if (view == firstResponder_) {
        return true;
    }
    if (view && view->window() != this) {
        log("Window: a view outside the window cannot take the keys");
        return false;
    }
    View* old = firstResponder_;
    firstResponder_ = view;
    if (old) {
        old->didResignFirstResponder();
    }
    if (view) {
        view->didBecomeFirstResponder();
    }
    return true;
}

std::vector<Rect> Window::visibleWebViewFrames() {
    layoutTree();
    std::vector<Rect> out;
    collectWebViews(*this, out);
    return out;
}

void Window::collectWebViews(View& v, std::vector<Rect>& out) {
    if (v.isHidden() || v.alpha() <= 0) {
        return;
    }
    if (dynamic_cast<WebView*>(&v)) {
        out.push_back(v.convert(v.bounds(), nullptr));
    }
    for (auto& sub : v.subviews()) {
        collectWebViews(*sub, out);
    }
}

} // namespace platform::ui
