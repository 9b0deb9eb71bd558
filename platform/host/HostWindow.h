#pragma once

#include "platform/host/WebKitWebViewEngine.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace platform {

// The app's top-level window: the web view fills it, under an overlay that later carries the
// native screens. The window's size decides the device idiom.
class HostWindow {
public:
    // Without an application the window stands alone (tests drive the GTK loop themselves).
    HostWindow(GtkApplication* application, const std::string& title, int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void setWebView(std::shared_ptr<WebKitWebViewEngine> webView);
    void present();
    GtkWindow* gtkWindow() const { return window_; }

private:
    static void sizeChanged(GObject* window, GParamSpec*, gpointer self);

    GtkWindow* window_;
    GtkWidget* overlay_;
    std::shared_ptr<WebKitWebViewEngine> webView_;
};

// Runs a GTK application whose main loop drives the main queue; `activate` builds the window.
// Returns the process exit status.
int runApplication(int argc, char** argv, const std::string& applicationId,
                   std::function<void(GtkApplication*)> activate);

} // namespace platform
