#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class AlertView;
class GestureArena;
class WebView;
class ViewController;

// The root of the drawn tree: the root view controller's view, the views of presented
// controllers above it, alerts on top. A host (the GTK window, or HeadlessHost in tests) renders
// it, feeds it touches and keys, and redraws when told the tree changed.
class Window : public View {
public:
    explicit Window(DeviceProfile profile = DeviceProfile::phone568());
    ~Window() override;

    // The window alerts and key input go to; the last one made key.
    static Window* keyWindow();
    void makeKeyAndVisible();

    const DeviceProfile& profile() const { return profile_; }
    // Resizes the window (the host's window was resized); the root view follows.
    void setProfile(const DeviceProfile& profile);

    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> vc);

    // Where presented controllers' views go: above the root, below alerts.
    void addPresentedView(const View::Ptr& view);
    // Alerts are shown one at a time; one shown while another is up waits for it to go.
    void enqueueAlert(const std::shared_ptr<AlertView>& alert);
    void alertDidGo(AlertView& alert);
    // The alert that takes the user's answer now, if any.
    AlertView* currentAlert() const;

    // Drawing. `render` paints the whole tree at `scale` pixels per point into `cr`, leaving
    // holes where web views are; `snapshot` paints offscreen on white.
    void render(cairo_t* cr, double scale);
    Image::Ptr snapshot(double scale = 0);
    Bytes snapshotPNG(double scale = 0);
    bool needsDisplay() const { return needsDisplay_; }
    // Called once per change batch when the tree needs drawing again.
    void setNeedsDisplayHandler(std::function<void()> handler);
    void markNeedsDisplay();
    // Lays out every view whose layout is stale.
    void layoutTree() { layoutIfNeeded(); }

    // Input from the host, in window points. A touch that begins where the web view (or nothing)
    // is on top returns false: it belongs to the web view below. Later phases of a touch go
    // where its start went.
    bool sendTouch(TouchPhase phase, Point p);
    bool tapAt(Point p);
    // A scroll wheel or touchpad turn over `p`: the innermost view there that can scroll moves.
    bool sendScroll(Point p, Point delta);
    bool capturesPointAt(Point p);
    // Text goes to the first responder; false when there is none or it did not take it.
    bool sendText(const std::string& text);
    // A key goes to the first responder and up its chain, then to the alert or presented screen
    // in front (Escape cancels there); the arrow, page and Home/End keys that nobody took scroll
    // the front-most list that can move. False when nothing took it: it belongs to the page.
    // While an alert or a presented screen is in front, a first responder behind it gets no
    // keys and no text. Tab and Shift+Tab go round the text fields, buttons and links of the
    // screen in front (KeyViewLoop); Escape presses that screen's way back (its bar's Cancel or
    // Back) and Return its default button (ScreenKeyButtons).
    bool sendKey(Key key);
    // What keys and text go to: the first responder, while no alert or presented screen in
    // front hides it.
    View* keyTarget() const;
    // Moves the typing on from `from` to the next field of the screen in front, if any: what
    // Return does in a form.
    bool focusNextField(View& from);

    // An alert or a presented screen is in front of everything else.
    bool hasModalInFront() const;

    View* firstResponder() const { return firstResponder_; }
    bool setFirstResponder(View* view);
    // Told when the keys start or stop going to a view of this window (null: to none).
    void setFirstResponderHandler(std::function<void(View*)> handler);

    // The first responder's input view (a keypad), along the window's bottom edge above the
    // content and below alerts; its height is its own frame's, else the profile's keyboard
    // height. Showing and hiding post the keyboard notifications of Keyboard.h.
    void showInputView(const View::Ptr& view);
    void hideInputView(const View* view);
    const View::Ptr& currentInputView() const { return inputView_; }
    // The profile's soft keyboard, for a text field without an input view: it draws nothing here
    // (the system draws it) but posts the same notifications with its end frame along the
    // bottom edge, its height following the profile and the window's orientation. A hide while
    // the keys move on to another such field keeps it up.
    void showSoftKeyboard();
    void hideSoftKeyboard();
    bool isSoftKeyboardShown() const { return softKeyboardShown_; }

    // The frames, in window points, of web view placeholders that are on screen.
    std::vector<Rect> visibleWebViewFrames();
    // The same placeholders in drawing order (back to front), each with the part of its frame
    // that the views around it do not clip away.
    struct WebViewPlacement {
        WebView* view = nullptr;
        Rect frame;
        Rect visible;
    };
    std::vector<WebViewPlacement> visibleWebViews();

    Window* window() const override { return const_cast<Window*>(this); }
    View* hitTest(Point p) override;
    void layoutSubviews() override;

private:
    void collectWebViews(View& v, const Rect& clip, std::vector<WebViewPlacement>& out);
    // What takes keys nobody else took: the alert shown, else the front presented controller.
    Responder* modalResponder() const;
    View& frontLayer() const;
    bool tabThroughFields(bool backwards);
    bool pressScreenButton(Key key);
    bool scrollByKey(Key key);
    void beginDragScroll(View* hit, Point p);
    bool dragScroll(const Touch& touch);

    // A touch that moves far enough inside a scrolling list scrolls it instead of pressing.
    struct DragScroll {
        std::weak_ptr<View> area;
        Point start;
        double offsetAtStart = 0;
        bool dragging = false;
    };

    DeviceProfile profile_;
    std::shared_ptr<ViewController> root_;
    View::Ptr alertLayer_;
    std::deque<std::shared_ptr<AlertView>> waitingAlerts_;
    View* firstResponder_ = nullptr;
    View::Ptr touched_;
    bool touchCaptured_ = false;
    DragScroll drag_;
    std::function<void(View*)> firstResponderHandler_;
    bool needsDisplay_ = true;
    std::function<void()> needsDisplayHandler_;
    // Gesture recognizers see each touch before the touched view does.
    std::unique_ptr<GestureArena> gestures_;
    Point lastTouch_;
    View::Ptr inputView_;
    bool softKeyboardShown_ = false;
    void postKeyboardNotification(const char* name, const Rect& endFrame);
    Rect softKeyboardFrame() const;
};

} // namespace platform::ui
