#include "platform/host/HostWindow.h"

#include "platform/foundation/Device.h"
#include "platform/host/MainLoopDriver.h"

namespace platform {

HostWindow::HostWindow(GtkApplication* application, const std::string& title, int width, int height)
    : window_(GTK_WINDOW(application ? gtk_application_window_new(application) : gtk_window_new())),
      overlay_(gtk_overlay_new()) {
    g_object_ref(window_);
    gtk_window_set_title(window_, title.c_str());
    gtk_window_set_default_size(window_, width, height);
    gtk_window_set_child(window_, overlay_);
    Device::current().setScreenSize(width, height);
    g_signal_connect(window_, "notify::default-width", G_CALLBACK(sizeChanged), this);
    g_signal_connect(window_, "notify::default-height", G_CALLBACK(sizeChanged), this);
}

HostWindow::~HostWindow() {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_window_destroy(window_);
    g_object_unref(window_);
}

void HostWindow::sizeChanged(GObject* window, GParamSpec*, gpointer) {
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(GTK_WINDOW(window), &width, &height);
    if (width > 0 && height > 0) {
        Device::current().setScreenSize(width, height);
    }
}

void HostWindow::setWebView(std::shared_ptr<WebKitWebViewEngine> webView) {
    webView_ = std::move(webView);
    gtk_overlay_set_child(GTK_OVERLAY(overlay_), webView_ ? webView_->widget() : nullptr);
}

void HostWindow::present() {
    gtk_window_present(window_);
}

int runApplication(int argc, char** argv, const std::string& applicationId,
                   std::function<void(GtkApplication*)> activate) {
    GtkApplication* app = gtk_application_new(applicationId.c_str(), G_APPLICATION_NON_UNIQUE);
    auto driver = std::make_unique<MainLoopDriver>();
    auto* callback = new std::function<void(GtkApplication*)>(std::move(activate));
    g_signal_connect_data(
        app, "activate", G_CALLBACK(+[](GtkApplication* a, gpointer data) {
            (*static_cast<std::function<void(GtkApplication*)>*>(data))(a);
        }),
        callback,
        [](gpointer data, GClosure*) {
            delete static_cast<std::function<void(GtkApplication*)>*>(data);
        },
        GConnectFlags(0));
    int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}

} // namespace platform
