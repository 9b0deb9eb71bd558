#include "platform/host/HostWindow.h"

#include "platform/foundation/Device.h"
#include "platform/host/MainLoopDriver.h"
#include "platform/host/UiLayerWidget.h"
#include "platform/ui/RunLoop.h"

#include <chrono>

namespace platform {

namespace {

std::optional<ui::Key> keyOf(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return ui::Key::Return;
    case GDK_KEY_BackSpace:
        return ui::Key::Backspace;
    case GDK_KEY_Delete:
        return ui::Key::Delete;
    case GDK_KEY_Escape:
        return ui::Key::Escape;
    case GDK_KEY_Tab:
        return ui::Key::Tab;
    case GDK_KEY_Left:
        return ui::Key::Left;
    case GDK_KEY_Right:
        return ui::Key::Right;
    default:
        return std::nullopt;
    }
}

gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer self) {
    ui::Window& window = static_cast<HostWindow*>(self)->uiWindow();
    if (!window.firstResponder()) {
        return FALSE;
    }
    if (auto key = keyOf(keyval)) {
        return window.pressKey(*key);
    }
    gunichar c = gdk_keyval_to_unicode(keyval);
    if (c == 0) {
        return FALSE;
    }
    char utf8[8] = {};
    g_unichar_to_utf8(c, utf8);
    return window.insertText(utf8);
}

void dragBegin(GtkGestureDrag*, double x, double y, gpointer self) {
    static_cast<HostWindow*>(self)->uiWindow().sendTouch(ui::TouchPhase::Began, {x, y});
}

// Drag positions come as offsets from where the drag began.
void sendDragTouch(GtkGestureDrag* gesture, ui::TouchPhase phase, double dx, double dy,
                   gpointer self) {
    double x = 0;
    double y = 0;
    gtk_gesture_drag_get_start_point(gesture, &x, &y);
    static_cast<HostWindow*>(self)->uiWindow().sendTouch(phase, {x + dx, y + dy});
}

void dragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer self) {
    sendDragTouch(gesture, ui::TouchPhase::Moved, dx, dy, self);
}

void dragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer self) {
    sendDragTouch(gesture, ui::TouchPhase::Ended, dx, dy, self);
}

// Lets a screen show what it just drew before it blocks: turns the GTK loop for a moment.
void runGtkFor(Duration d) {
    auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

} // namespace

HostWindow::HostWindow(GtkApplication* application, const std::string& title,
                       std::shared_ptr<ui::Window> window)
    : ui_(std::move(window)),
      window_(GTK_WINDOW(application ? gtk_application_window_new(application) : gtk_window_new())),
      overlay_(gtk_overlay_new()), layer_(uiLayerWidgetNew(this)) {
    g_object_ref(window_);
    ui::Size size = ui_->profile().screenSize;
    gtk_window_set_title(window_, title.c_str());
    gtk_window_set_default_size(window_, static_cast<int>(size.width),
                                static_cast<int>(size.height));
    gtk_window_set_child(window_, overlay_);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), layer_);
    Device::current().setScreenSize(size.width, size.height);
    ui_->setNeedsDisplayHandler([this] {
        gtk_widget_queue_draw(layer_);
        syncWebViewFrame();
    });
    ui::RunLoop::setRunner(runGtkFor);
    connectInput();
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<HostWindow*>(self)->destroyed_ = true;
                     }),
                     this);
}

HostWindow::~HostWindow() {
    ui::RunLoop::setRunner({});
    ui_->setNeedsDisplayHandler({});
    g_signal_handlers_disconnect_by_data(window_, this);
    if (!destroyed_) {
        gtk_window_destroy(window_);
    }
    g_object_unref(window_);
}

void HostWindow::connectInput() {
    GtkGesture* drag = gtk_gesture_drag_new();
    g_signal_connect(drag, "drag-begin", G_CALLBACK(dragBegin), this);
    g_signal_connect(drag, "drag-update", G_CALLBACK(dragUpdate), this);
    g_signal_connect(drag, "drag-end", G_CALLBACK(dragEnd), this);
    gtk_widget_add_controller(layer_, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), this);
    gtk_widget_add_controller(GTK_WIDGET(window_), keys);
}

void HostWindow::layerResized(int width, int height) {
    ui::Size size{static_cast<double>(width), static_cast<double>(height)};
    if (width <= 0 || height <= 0) {
        return;
    }
    if (size.width != ui_->profile().screenSize.width ||
        size.height != ui_->profile().screenSize.height) {
        ui_->setProfile(ui::DeviceProfile::window(size));
        Device::current().setScreenSize(size.width, size.height);
    }
    syncWebViewFrame();
}

void HostWindow::syncWebViewFrame() {
    if (!webView_) {
        return;
    }
    GtkWidget* web = webView_->widget();
    auto frames = ui_->visibleWebViewFrames();
    if (frames.empty()) {
        gtk_widget_set_visible(web, FALSE);
        return;
    }
    const ui::Rect& f = frames.front();
    ui::Size size = ui_->profile().screenSize;
    gtk_widget_set_margin_start(web, static_cast<int>(f.origin.x));
    gtk_widget_set_margin_top(web, static_cast<int>(f.origin.y));
    gtk_widget_set_margin_end(web, std::max(0, static_cast<int>(size.width - f.maxX())));
    gtk_widget_set_margin_bottom(web, std::max(0, static_cast<int>(size.height - f.maxY())));
    gtk_widget_set_visible(web, TRUE);
}

void HostWindow::setWebView(std::shared_ptr<WebKitWebViewEngine> webView) {
    webView_ = std::move(webView);
    gtk_overlay_set_child(GTK_OVERLAY(overlay_), webView_ ? webView_->widget() : nullptr);
    syncWebViewFrame();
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
