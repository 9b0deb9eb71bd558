/*
 * Drives a GTK window by running xdotool commands and reads the screen back through Xlib. The
 * input methods each build one command line, and their true means that xdotool succeeded, not that
 * GTK has handled the event. moveThrough() goes further: it waits on pointer_, which the window's
 * motion controller fills through sawPointerAt(). Methods that name the window need it alive and
 * already given an X surface.
 */
#include "platform/host/testing/RealInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>

#include <cstdlib>

namespace platform::hosttest {

namespace {

// Fractions are cut off, not rounded: (10.9, 20.2) becomes "10 20". sawPointer() and moveThrough()
// cut the same way, which lets sent and seen positions compare equal.
std::string at(platform::ui::Point p) {
    return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
}

Window xWindow(GtkWindow* window) {
    return gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window)));
}

void sawPointer(GtkEventControllerMotion*, double x, double y, gpointer self) {
    static_cast<RealInput*>(self)->sawPointerAt(static_cast<int>(x), static_cast<int>(y));
}

} // namespace

bool RealInput::run(const std::string& arguments) {
    // Blocks until the command ends, so the GTK loop does not turn meanwhile. The arguments pass
    // through a shell, and a missing xdotool gives false like a failed one.
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

RealInput::RealInput(GtkWindow* window)
    : window_(window), motion_(gtk_event_controller_motion_new()) {
    // Seen before any widget of the window acts on the motion, and whatever grab holds it.
    gtk_event_controller_set_propagation_phase(motion_, GTK_PHASE_CAPTURE);
    g_signal_connect(motion_, "motion", G_CALLBACK(sawPointer), this);
    // The window takes over the reference to the controller, so motion_ is not released here and
    // is valid only as long as the window lives.
    gtk_widget_add_controller(GTK_WIDGET(window), motion_);
}

RealInput::~RealInput() {
    // A window that is gone took its controllers with it.
    if (window_.get()) {
        // The signal handler holds a plain pointer to this object, so a window that outlives it
        // must stop reporting motion.
        gtk_widget_remove_controller(GTK_WIDGET(window_.get()), motion_);
    }
}

std::string RealInput::windowId() {
    return std::to_string(xWindow(window_.get()));
}

bool RealInput::focus() {
    return run("windowraise " + windowId() + " windowfocus --sync " + windowId());
}

bool RealInput::click(platform::ui::Point p) {
    return run("mousemove --window " + windowId() + " " + at(p) + " click 1");
}

bool RealInput::doubleClick(platform::ui::Point p) {
    return run("mousemove --window " + windowId() + " " + at(p) + " click --repeat 2 --delay 80 1");
}

bool RealInput::press(platform::ui::Point p) {
    return run("mousemove --window " + windowId() + " " + at(p) + " mousedown 1");
}

bool RealInput::release() {
    return run("mouseup 1");
}

bool RealInput::moveTo(platform::ui::Point p) {
    return run("mousemove --window " + windowId() + " " + at(p));
}

bool RealInput::moveThrough(const std::vector<platform::ui::Point>& points,
                            const std::function<bool(const std::function<bool()>&)>& waitUntil) {
    for (const auto& p : points) {
        std::pair<int, int> step{static_cast<int>(p.x), static_cast<int>(p.y)};
        // Compares whole points, so a step from (10.2, 5) to (10.8, 5) is already satisfied and
        // does not wait for a motion that would not come. The first failed step ends the walk and
        // leaves the pointer there.
        if (!moveTo(p) || !waitUntil([&] { return pointer_ == step; })) {
            return false;
        }
    }
    return true;
}

bool RealInput::drag(platform::ui::Point from, platform::ui::Point to) {
    std::string moves;
    constexpr int steps = 8;
    // Starts at 1 because the press already happens at `from`, and the eighth step lands on `to`.
    // From x 0 to 100 the steps are sent as 12, 25, 37 and so on up to 100.
    for (int i = 1; i <= steps; ++i) {
        platform::ui::Point step{from.x + (to.x - from.x) * i / steps,
                                 from.y + (to.y - from.y) * i / steps};
        moves += " mousemove --window " + windowId() + " " + at(step);
    }
    // The whole drag is one command, so the loop does not turn between steps and GTK may merge
    // some of the motions.
    return run("mousemove --window " + windowId() + " " + at(from) + " mousedown 1" + moves +
               " mouseup 1");
}

bool RealInput::wheel(platform::ui::Point p, int notches) {
    // X reports the wheel as buttons, 4 for up and 5 for down, one click a notch: -3 becomes three
    // clicks of button 4.
    std::string button = notches > 0 ? "5" : "4";
    return run("mousemove --window " + windowId() + " " + at(p) + " click --repeat " +
               std::to_string(std::abs(notches)) + " " + button);
}

bool RealInput::type(const std::string& text) {
    // The bare double dash ends the options, so text that starts with a dash is typed and not
    // parsed; key() does the same.
    return run("type --delay 20 -- '" + text + "'");
}

bool RealInput::key(const std::string& keys) {
    return run("key -- " + keys);
}

bool RealInput::resize(int width, int height) {
    return run("windowsize --sync " + windowId() + " " + std::to_string(width) + " " +
               std::to_string(height));
}

uint32_t RealInput::pixel(platform::ui::Point p) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_.get()));
    Display* x = gdk_x11_display_get_xdisplay(display);
    // Window points are used directly as X pixels, which agree at a scale of 1.
    XImage* image = XGetImage(x, xWindow(window_.get()), static_cast<int>(p.x),
                              static_cast<int>(p.y), 1, 1, AllPlanes, ZPixmap);
    // The 0 for a failed read is also the value of black, so the caller cannot tell them apart.
    if (!image) {
        return 0;
    }
    auto colour = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return colour;
}

bool RealInput::writePng(const std::string& path) {
    Display* x = gdk_x11_display_get_xdisplay(gtk_widget_get_display(GTK_WIDGET(window_.get())));
    int width = gtk_widget_get_width(GTK_WIDGET(window_.get()));
    int height = gtk_widget_get_height(GTK_WIDGET(window_.get()));
    XImage* image = XGetImage(x, xWindow(window_.get()), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    // Cairo gives the row length in bytes and may pad rows, so the index below steps by this count
    // of four-byte pixels and not by the width.
    int stride = cairo_image_surface_get_stride(surface) / 4;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // This format keeps red, green and blue in the low 24 bits of a native integer, so the
            // masked X pixel needs no reordering.
            data[row * stride + column] =
                static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF);
        }
    }
    // Cairo has to be told that its memory was written behind its back before it uses the surface
    // again.
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace platform::hosttest
