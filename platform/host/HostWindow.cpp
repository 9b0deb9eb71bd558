/*
 * Hosts the drawn UI in a GTK window, with the drawn layer as an overlay child above the native
 * web views, and runs the GTK application around it. Web views follow their placeholders in the
 * view tree: a redraw request queues one idle sync, which matches page boxes to the visible
 * placeholders, and the overlay then asks placeOverlayChild for the rectangles. That same callback
 * notices a new window size and passes it to the UI, while allocating_ puts off a sync made in the
 * middle of it.
 */
#include "platform/host/HostWindow.h"

#include "platform/foundation/Device.h"
#include "platform/host/GdkTextClipboard.h"
#include "platform/host/HostInput.h"
#include "platform/host/MainLoopDriver.h"
#include "platform/host/UiLayerWidget.h"
#include "platform/ui/ApplicationLifecycle.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {

namespace {

// Lets a screen show what it just drew before it blocks: turns the GTK loop for a moment.
void runGtkFor(Duration d) {
    // Each turn returns at once when nothing is pending, so this spins until the time is up.
    // Handlers and queued idle work, the web view sync included, run inside the call and can
    // change the caller's state.
    auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

// Where a page's native view goes in its box: the placeholder's own place and turn in the
// window, so a page in a turned screen (the phone's signature screen lies on its side) lays out
// at the placeholder's size and reads the way the views around it do.
GskTransform* placeInBox(const ui::WebView& view, ui::Point boxOrigin) {
    // Mapping the origin and two unit points gives the linear part of the view's transform as the
    // vectors (a, b) and (c, d). A quarter turn has a=0, b=1, c=-1, d=0: scaleX is 1, the angle
    // atan2(1, 0) is 90 degrees and the other scale is (0*0 - 1*-1) / 1 = 1. A mirrored view has a
    // negative determinant, so its second scale is negative and it stays mirrored.
    ui::Point origin = view.convert(ui::Point{0, 0}, nullptr);
    ui::Point xAxis = view.convert(ui::Point{1, 0}, nullptr);
    ui::Point yAxis = view.convert(ui::Point{0, 1}, nullptr);
    double a = xAxis.x - origin.x;
    double b = xAxis.y - origin.y;
    double c = yAxis.x - origin.x;
    double d = yAxis.y - origin.y;
    double scaleX = std::hypot(a, b);
    // Measured from the box, whose corner is that of the visible part: a view at y -30 shown from
    // y 0 gets an offset of -30, so its first 30 points fall outside the box.
    graphene_point_t offset =
        graphene_point_t{float(origin.x - boxOrigin.x), float(origin.y - boxOrigin.y)};
    GskTransform* t = gsk_transform_translate(nullptr, &offset);
    if (a == 1 && b == 0 && c == 0 && d == 1) {
        return t;
    }
    // GSK applies the last added step first, so the page is scaled, then turned, then moved. Each
    // call takes over the transform it is given, which leaves the caller only the result to unref.
    t = gsk_transform_rotate(t, float(std::atan2(b, a) * 180 / M_PI));
    return gsk_transform_scale(t, float(scaleX), float((a * d - b * c) / scaleX));
}

} // namespace

HostWindow::HostWindow(GtkApplication* application, const std::string& title,
                       std::shared_ptr<ui::Window> window)
    : ui_(std::move(window)),
      window_(GTK_WINDOW(application ? gtk_application_window_new(application) : gtk_window_new())),
      overlay_(gtk_overlay_new()), layer_(uiLayerWidgetNew(this)), im_(gtk_im_multicontext_new()) {
    // GTK drops its own hold when the window is destroyed; this reference keeps window_ a valid
    // object for the destructor to disconnect and unref.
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
        // Once the batch of changes that asked for drawing is complete.
        syncLater();
    });
    ui::RunLoop::setRunner(runGtkFor);
    ui::Clipboard::setShared(
        std::make_shared<GdkTextClipboard>(gtk_widget_get_clipboard(GTK_WIDGET(window_))));
    g_signal_connect(overlay_, "get-child-position", G_CALLBACK(placeOverlayChild), this);
    connectHostInput(*this, layer_);
    // The input method has focus only while a drawn text field takes the keys. Resetting it on the
    // way out drops a half-composed character, which could otherwise turn up in the next field.
    ui_->setFirstResponderHandler([this](ui::View* responder) {
        if (dynamic_cast<ui::TextField*>(responder)) {
            gtk_im_context_focus_in(im_);
        } else {
            gtk_im_context_reset(im_);
            gtk_im_context_focus_out(im_);
        }
    });
    g_signal_connect(window_, "close-request",
                     G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
                         auto* host = static_cast<HostWindow*>(self);
                         return host->mayClose_ && !host->mayClose_() ? TRUE : FALSE;
                     }),
                     this);
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<HostWindow*>(self)->destroyed_ = true;
                     }),
                     this);
    if (application) {
        followApplicationState(application);
    }
}

void HostWindow::followApplicationState(GtkApplication* application) {
    idleInhibitor_ =
        std::make_unique<GtkIdleInhibitor>(application, window_, "A card reader is being set up");
    idleInhibitor_->install();
    // The handler ignores its user data; the host is passed so that the destructor's disconnect by
    // data finds this connection too.
    g_signal_connect(window_, "notify::is-active",
                     G_CALLBACK(+[](GObject* window, GParamSpec*, gpointer) {
                         ui::ApplicationLifecycle::windowDidChangeActive(
                             gtk_window_is_active(GTK_WINDOW(window)) != FALSE);
                     }),
                     this);
}

HostWindow::~HostWindow() {
    // A pending sync holds a raw pointer to this host, so it is cancelled first.
    if (syncSource_) {
        g_source_remove(syncSource_);
    }
    for (auto& page : pages_) {
        if (destroyed_) {
            // The window took its boxes with it; only our hold on the page is left.
            g_object_unref(page.web);
        } else {
            removePage(page);
        }
    }
    // The runner and clipboard are set for the whole process and ui_ is shared, so they can
    // outlive this host and must let go of it.
    ui::RunLoop::setRunner({});
    ui::Clipboard::setShared(nullptr);
    ui_->setNeedsDisplayHandler({});
    ui_->setFirstResponderHandler({});
    // Disconnected before the window is destroyed, so that its signals no longer reach a host that
    // is being torn down.
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(overlay_, this);
    g_signal_handlers_disconnect_by_data(im_, this);
    gtk_im_context_set_client_widget(im_, nullptr);
    g_object_unref(im_);
    if (!destroyed_) {
        gtk_window_destroy(window_);
    }
    g_object_unref(window_);
}

void HostWindow::setMinimumSize(ui::Size size) {
    gtk_widget_set_size_request(GTK_WIDGET(window_), static_cast<int>(size.width),
                                static_cast<int>(size.height));
}

void HostWindow::layerResized(int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    ui::Size size{static_cast<double>(width), static_cast<double>(height)};
    // An unchanged size stops here, because placeOverlayChild calls this at each allocation of the
    // web view and setting the profile could ask for yet another one.
    if (size.width == ui_->profile().screenSize.width &&
        size.height == ui_->profile().screenSize.height) {
        return;
    }
    // Inside GTK's size allocation: the web view is placed by the overlay in this same pass, so
    // only its visibility may need a later look.
    allocating_ = true;
    ui_->setProfile(ui::DeviceProfile::window(size));
    Device::current().setScreenSize(size.width, size.height);
    allocating_ = false;
}

// The web view follows its placeholder's frame; the overlay asks where to put it each time it
// allocates, so moving it never resizes widgets in the middle of an allocation.
gboolean HostWindow::placeOverlayChild(GtkOverlay* overlay, GtkWidget* child,
                                       GdkRectangle* allocation, gpointer self) {
    auto* host = static_cast<HostWindow*>(self);
    // Fractions are cut off and sizes kept to at least 1: a frame at x 10.7 with width 0.4 becomes
    // x 10, width 1.
    auto toAllocation = [](const ui::Rect& f) {
        return GdkRectangle{static_cast<int>(f.origin.x), static_cast<int>(f.origin.y),
                            std::max(1, static_cast<int>(f.size.width)),
                            std::max(1, static_cast<int>(f.size.height))};
    };
    for (const auto& page : host->pages_) {
        if (child == page.box) {
            *allocation = toAllocation(page.visible);
            return TRUE;
        }
    }
    // FALSE leaves other children, the drawn layer among them, to the overlay's default placement.
    if (!host->webView_ || child != host->webView_->widget()) {
        return FALSE;
    }
    // The size is applied before the lookup, so that the frames read below belong to the new
    // layout.
    host->layerResized(gtk_widget_get_width(GTK_WIDGET(overlay)),
                       gtk_widget_get_height(GTK_WIDGET(overlay)));
    ui::Rect f;
    for (const auto& placement : host->ui_->visibleWebViews()) {
        if (host->isTillPage(placement)) {
            f = placement.frame;
            break;
        }
    }
    *allocation = toAllocation(f);
    return TRUE;
}

bool HostWindow::isTillPage(const ui::Window::WebViewPlacement& placement) const {
    // A placeholder with no page of its own stands for the till page.
    const auto& page = placement.view->page();
    return !page || page == std::static_pointer_cast<WebView>(webView_);
}

void HostWindow::syncWebViewFrame() {
    if (allocating_) {
        // The tree is being laid out for a new window size: place the pages once it is done.
        syncLater();
        return;
    }
    auto placements = ui_->visibleWebViews();
    placePages(placements);
    if (webView_) {
        bool shown = std::any_of(placements.begin(), placements.end(),
                                 [this](const auto& p) { return isTillPage(p); });
        gtk_widget_set_visible(webView_->widget(), shown);
    }
    // Overlay positions are not set here: this makes the overlay ask placeOverlayChild again.
    gtk_widget_queue_allocate(overlay_);
}

void HostWindow::syncLater() {
    // Many requests in one batch share a single idle callback. The id is cleared before the sync
    // runs, so that a request made during it queues a new one.
    if (syncSource_) {
        return;
    }
    syncSource_ = g_idle_add_once(
        [](gpointer self) {
            auto* host = static_cast<HostWindow*>(self);
            host->syncSource_ = 0;
            host->syncWebViewFrame();
        },
        this);
}

void HostWindow::placePages(const std::vector<ui::Window::WebViewPlacement>& placements) {
    // Boxes are remembered by widget and not by entry, because pageEntry may grow pages_ and move
    // its entries. For the same reason the reference taken below holds only until the next call of
    // pageEntry.
    std::vector<GtkWidget*> placed;
    for (const auto& placement : placements) {
        auto engine = std::dynamic_pointer_cast<WebKitWebViewEngine>(placement.view->page());
        if (!engine || isTillPage(placement)) {
            continue;
        }
        PlacedPage& page = pageEntry(engine);
        page.visible = placement.visible;
        ui::Size size = placement.view->bounds().size;
        GskTransform* place = placeInBox(*placement.view, placement.visible.origin);
        gtk_fixed_set_child_transform(GTK_FIXED(page.box), page.web, place);
        gsk_transform_unref(place);
        gtk_widget_set_size_request(page.web, std::max(1, int(size.width)),
                                    std::max(1, int(size.height)));
        gtk_widget_set_visible(page.box, !placement.visible.isEmpty());
        placed.push_back(page.box);
    }
    // Entries whose placeholder has gone are emptied first and erased afterwards, so the loop does
    // not change the vector it walks.
    for (auto& page : pages_) {
        if (std::find(placed.begin(), placed.end(), page.box) == placed.end()) {
            removePage(page);
        }
    }
    std::erase_if(pages_, [](const PlacedPage& page) { return page.box == nullptr; });
}

HostWindow::PlacedPage& HostWindow::pageEntry(const std::shared_ptr<WebKitWebViewEngine>& engine) {
    for (auto& page : pages_) {
        // The engine is held weakly, so placing a page does not keep it alive. An expired entry
        // locks to null and matches no engine; the next placePages removes it.
        if (page.engine.lock() == engine) {
            return page;
        }
    }
    PlacedPage page;
    page.engine = engine;
    // This reference keeps the widget valid until the page is removed, even when the engine goes
    // first.
    page.web = GTK_WIDGET(g_object_ref(engine->widget()));
    page.box = gtk_fixed_new();
    // The box clips the page to the part its placeholder shows (a row half scrolled out).
    gtk_widget_set_overflow(page.box, GTK_OVERFLOW_HIDDEN);
    gtk_fixed_put(GTK_FIXED(page.box), page.web, 0, 0);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), page.box);
    // Above the till page and the pages placed before, below the drawn layer.
    gtk_widget_insert_before(page.box, overlay_, layer_);
    pages_.push_back(page);
    return pages_.back();
}

void HostWindow::removePage(PlacedPage& page) {
    if (!page.box) {
        return;
    }
    gtk_fixed_remove(GTK_FIXED(page.box), page.web);
    g_object_unref(page.web);
    gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), page.box);
    page.box = nullptr;
    page.web = nullptr;
}

std::vector<GtkWidget*> HostWindow::placedPageWidgets() const {
    std::vector<GtkWidget*> widgets;
    for (const auto& page : pages_) {
        widgets.push_back(page.web);
    }
    return widgets;
}

void HostWindow::setWebView(std::shared_ptr<WebKitWebViewEngine> webView) {
    // The old widget leaves the overlay while webView_ still holds it. Passing null takes the page
    // away without a successor.
    if (webView_) {
        gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), webView_->widget());
    }
    webView_ = std::move(webView);
    if (webView_) {
        // Below the drawn layer.
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), webView_->widget());
        gtk_widget_insert_before(webView_->widget(), overlay_, layer_);
    }
    syncWebViewFrame();
}

void HostWindow::present() {
    gtk_window_present(window_);
}

void HostWindow::setFullscreen(bool fullscreen) {
    if (fullscreen) {
        gtk_window_fullscreen(window_);
    } else {
        gtk_window_unfullscreen(window_);
    }
}

void HostWindow::quit() {
    // Raises the close request, so mayClose_ can still refuse.
    gtk_window_close(window_);
}

void HostWindow::closeWithoutAsking() {
    mayClose_ = {};
    gtk_window_close(window_);
}

namespace {

bool hasSessionBus() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    g_object_unref(bus);
    return true;
}

struct Launch {
    std::function<void(GtkApplication*, const LaunchOptions&)> activate;
    gboolean fullscreen = FALSE;
};

void activateLaunch(GtkApplication* app, gpointer data) {
    auto* launch = static_cast<Launch*>(data);
    launch->activate(app, LaunchOptions{launch->fullscreen != FALSE});
}

} // namespace

int runApplication(int argc, char** argv, const std::string& applicationId,
                   const std::string& helpText,
                   std::function<void(GtkApplication*, const LaunchOptions&)> activate) {
    // A unique application registers its id on the session bus. Where there is no bus it runs as
    // non-unique, so it can start without that registration.
    GtkApplication* app =
        gtk_application_new(applicationId.c_str(), hasSessionBus() ? G_APPLICATION_DEFAULT_FLAGS
                                                                   : G_APPLICATION_NON_UNIQUE);
    // Option parsing writes the fullscreen flag through its address and activateLaunch reads it,
    // so launch must live until the run has returned. With a session bus, a second start under the
    // same id activates this process again, so the callback can run more than once.
    Launch launch{std::move(activate)};
    const GOptionEntry entries[] = {
        {"fullscreen", 'f', 0, G_OPTION_ARG_NONE, &launch.fullscreen,
         "Fill the whole screen without window borders, as a kiosk till does", nullptr},
        {}};
    g_application_add_main_option_entries(G_APPLICATION(app), entries);
    g_application_set_option_context_description(G_APPLICATION(app), helpText.c_str());
    auto driver = std::make_unique<MainLoopDriver>();
    g_signal_connect(app, "activate", G_CALLBACK(activateLaunch), &launch);
    int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}

} // namespace platform
