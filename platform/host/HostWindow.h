#pragma once

#include "platform/host/GtkIdleInhibitor.h"
#include "platform/host/WebKitWebViewEngine.h"
#include "platform/ui/Window.h"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The app's top-level window. An overlay holds the web view below and the drawn tree of the UI
// layer above; the drawn layer takes pointer input only where a native view is hit, so the
// page gets the rest, and keys only while a native view takes them. The web view follows the
// frame of the tree's web view placeholder and hides when none is on screen. Pages that screens
// of the drawn layer show in placeholders of their own (ui::WebView::setPage) are placed the same
// way, above the till page, turned with their placeholder when it lies in a turned view, clipped
// to what the views around them leave visible, and taken out when their placeholder leaves the
// screen. The window's size is the tree's screen size and
// decides the device idiom.
class HostWindow {
public:
    // Without an application the window stands alone (tests drive the GTK loop themselves).
    HostWindow(GtkApplication* application, const std::string& title,
               std::shared_ptr<ui::Window> window);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void setWebView(std::shared_ptr<WebKitWebViewEngine> webView);
    void present();
    // The window is never made smaller than `size` (the desktop's resizing stops there).
    void setMinimumSize(ui::Size size);
    // Kiosk tills run full screen.
    void setFullscreen(bool fullscreen);
    // Closes the window, which ends the application it belongs to (Ctrl+Q), when the close
    // request handler lets it.
    void quit();
    // Asked before the window closes by its close button or quit(): false keeps it open.
    void setCloseRequestHandler(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }
    // Closes the window without asking.
    void closeWithoutAsking();
    GtkWindow* gtkWindow() const { return window_; }
    ui::Window& uiWindow() const { return *ui_; }
    // Turns key presses into text while a native text field takes the keys.
    GtkIMContext* inputMethod() const { return im_; }
    // Where the pointer last was over the drawn layer, in window points.
    ui::Point pointer() const { return pointer_; }
    void setPointer(ui::Point p) { pointer_ = p; }

    // Called by the drawn layer.
    void layerResized(int width, int height);
    void syncWebViewFrame();

    // The native views of the screens' own pages now in the window, back to front.
    std::vector<GtkWidget*> placedPageWidgets() const;

private:
    // A screen's page: its native view inside a box that clips it to the visible part.
    struct PlacedPage {
        std::weak_ptr<WebKitWebViewEngine> engine;
        GtkWidget* box = nullptr;
        GtkWidget* web = nullptr;
        ui::Rect visible;
    };

    static gboolean placeOverlayChild(GtkOverlay* overlay, GtkWidget* child,
                                      GdkRectangle* allocation, gpointer self);
    bool isTillPage(const ui::Window::WebViewPlacement& placement) const;
    void placePages(const std::vector<ui::Window::WebViewPlacement>& placements);
    PlacedPage& pageEntry(const std::shared_ptr<WebKitWebViewEngine>& engine);
    void removePage(PlacedPage& page);
    void syncLater();

    std::shared_ptr<ui::Window> ui_;
    GtkWindow* window_;
    GtkWidget* overlay_;
    GtkWidget* layer_;
    GtkIMContext* im_;
    ui::Point pointer_;
    std::shared_ptr<WebKitWebViewEngine> webView_;
    // Set while GTK allocates sizes, when widgets must not be resized.
    bool allocating_ = false;
    // The user closed the window before this object went.
    bool destroyed_ = false;
    std::vector<PlacedPage> pages_;
    std::function<bool()> mayClose_;
    guint syncSource_ = 0;
    // The app's window only: the idle timer inhibits the application's idling, and the window's
    // active state is the app's foreground.
    std::unique_ptr<GtkIdleInhibitor> idleInhibitor_;
    void followApplicationState(GtkApplication* application);
};

// What the command line asked for.
struct LaunchOptions {
    bool fullscreen = false;
};

// Runs a GTK application whose main loop drives the main queue; `activate` builds the window,
// or raises it when the user starts the program again. One instance runs per user session: a
// second start hands over to the first and exits (without a session bus each start stands
// alone). `--help` lists the options and then `helpText`. Returns the process exit status.
int runApplication(int argc, char** argv, const std::string& applicationId,
                   const std::string& helpText,
                   std::function<void(GtkApplication*, const LaunchOptions&)> activate);

} // namespace platform
