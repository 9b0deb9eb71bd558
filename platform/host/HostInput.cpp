/*
 * Translates GTK events into calls on the drawn window: keys, text, touches and scrolling. The
 * drag, motion and scroll controllers hang on the drawn layer and the key controller on the whole
 * window, with the host as raw user data, so the host must outlive these connections or cut them.
 * A key press passes the quit shortcut, then the input method, then the key tables; text comes
 * back apart from that path, through the "commit" signal. Motion events record the pointer
 * position in the host, and scrolling reads it from there.
 */
#include "platform/host/HostInput.h"

#include "platform/host/HostWindow.h"
#include "platform/ui/TextField.h"

#include <optional>

namespace platform {

namespace {

// What one notch of a mouse wheel scrolls, in points.
constexpr double wheelStep = 40;

// Keypad keys have keyvals of their own, so they are listed beside the main ones. Letters and
// digits give nullopt, as they reach the layer as text and not as keys.
std::optional<ui::Key> keyOf(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        return ui::Key::Return;
    case GDK_KEY_BackSpace:
        return ui::Key::Backspace;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        return ui::Key::Delete;
    case GDK_KEY_Escape:
        return ui::Key::Escape;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
        return ui::Key::Tab;
    // Shift+Tab usually arrives as this keyval. It is BackTab already, and shifted leaves it as it
    // is.
    case GDK_KEY_ISO_Left_Tab:
        return ui::Key::BackTab;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
        return ui::Key::Space;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return ui::Key::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return ui::Key::Right;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return ui::Key::Up;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return ui::Key::Down;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        return ui::Key::PageUp;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        return ui::Key::PageDown;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        return ui::Key::Home;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        return ui::Key::End;
    default:
        return std::nullopt;
    }
}

// Shift with a caret key extends the selection; Shift+Tab goes back.
ui::Key shifted(ui::Key key) {
    switch (key) {
    case ui::Key::Tab:
        return ui::Key::BackTab;
    case ui::Key::Left:
        return ui::Key::SelectLeft;
    case ui::Key::Right:
        return ui::Key::SelectRight;
    case ui::Key::Home:
        return ui::Key::SelectHome;
    case ui::Key::End:
        return ui::Key::SelectEnd;
    default:
        return key;
    }
}

// Lowercasing lets a chord work with Caps Lock or Shift on: Ctrl+Shift+C arrives as GDK_KEY_C and
// still gives Copy.
std::optional<ui::Key> controlChord(guint keyval) {
    switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_a:
        return ui::Key::SelectAll;
    case GDK_KEY_c:
        return ui::Key::Copy;
    case GDK_KEY_x:
        return ui::Key::Cut;
    case GDK_KEY_v:
        return ui::Key::Paste;
    default:
        return std::nullopt;
    }
}

// What a key with its modifiers means to the drawn layer.
std::optional<ui::Key> commandOf(guint keyval, GdkModifierType state) {
    // With Control held just the four chords count, so Ctrl+Left gives nullopt rather than Left.
    if (state & GDK_CONTROL_MASK) {
        return controlChord(keyval);
    }
    auto key = keyOf(keyval);
    if (key && (state & GDK_SHIFT_MASK)) {
        return shifted(*key);
    }
    return key;
}

HostWindow& hostOf(gpointer self) {
    return *static_cast<HostWindow*>(self);
}

// While a native text field takes the keys, the input method sees them first and hands back
// text through "commit" (compose sequences and other scripts included).
gboolean filteredByInputMethod(GtkEventController* controller, HostWindow& host) {
    // A focused button takes keys but no text: Space must reach it as a key.
    return dynamic_cast<ui::TextField*>(host.uiWindow().keyTarget()) &&
           gtk_im_context_filter_keypress(host.inputMethod(),
                                          gtk_event_controller_get_current_event(controller));
}

gboolean keyPressed(GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType state,
                    gpointer self) {
    HostWindow& host = hostOf(self);
    // Tested first, so neither the input method nor a modal in front can swallow the quit
    // shortcut. Quitting still goes through the window's close request.
    if ((state & GDK_CONTROL_MASK) && (keyval == GDK_KEY_q || keyval == GDK_KEY_Q)) {
        host.quit();
        return TRUE;
    }
    if (filteredByInputMethod(GTK_EVENT_CONTROLLER(controller), host)) {
        return TRUE;
    }
    auto key = commandOf(keyval, state);
    // TRUE ends GTK's handling of the event, FALSE lets it go on to the focused widget, such as a
    // web page. A key with no meaning here is held back while a modal is in front, so that typing
    // does not reach what lies behind it.
    return key ? host.uiWindow().sendKey(*key) : host.uiWindow().hasModalInFront();
}

void keyReleased(GtkEventControllerKey* controller, guint, guint, GdkModifierType, gpointer self) {
    // Input methods follow releases as well as presses; the layer itself is not told of a release.
    filteredByInputMethod(GTK_EVENT_CONTROLLER(controller), hostOf(self));
}

void committed(GtkIMContext*, const char* text, gpointer self) {
    hostOf(self).uiWindow().sendText(text);
}

void dragBegin(GtkGestureDrag*, double x, double y, gpointer self) {
    hostOf(self).uiWindow().sendTouch(ui::TouchPhase::Began, {x, y});
}

// Drag positions come as offsets from where the drag began.
void sendDragTouch(GtkGestureDrag* gesture, ui::TouchPhase phase, double dx, double dy,
                   gpointer self) {
    double x = 0;
    double y = 0;
    // A drag begun at (100, 50) with an offset of (30, -10) is sent as (130, 40).
    gtk_gesture_drag_get_start_point(gesture, &x, &y);
    hostOf(self).uiWindow().sendTouch(phase, {x + dx, y + dy});
}

void dragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer self) {
    sendDragTouch(gesture, ui::TouchPhase::Moved, dx, dy, self);
}

void dragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer self) {
    sendDragTouch(gesture, ui::TouchPhase::Ended, dx, dy, self);
}

void dragCancel(GtkGesture*, GdkEventSequence*, gpointer self) {
    hostOf(self).uiWindow().sendTouch(ui::TouchPhase::Cancelled, {});
}

void pointerMoved(GtkEventControllerMotion*, double x, double y, gpointer self) {
    hostOf(self).setPointer({x, y});
}

gboolean scrolled(GtkEventControllerScroll* controller, double dx, double dy, gpointer self) {
    // A wheel counts notches, while other devices report distances already: a dy of 1 from a wheel
    // scrolls 40 points, a dy of 12 from a touchpad scrolls 12.
    double step =
        gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL ? wheelStep : 1.0;
    HostWindow& host = hostOf(self);
    // The scroll signal carries no position, so the last recorded pointer place goes with it.
    return host.uiWindow().sendScroll(host.pointer(), {dx * step, dy * step});
}

template <typename Handler>
void on(gpointer instance, const char* signal, Handler handler, HostWindow& host) {
    g_signal_connect(instance, signal, G_CALLBACK(handler), &host);
}

} // namespace

void connectHostInput(HostWindow& host, GtkWidget* layer) {
    GtkGesture* drag = gtk_gesture_drag_new();
    on(drag, "drag-begin", dragBegin, host);
    on(drag, "drag-update", dragUpdate, host);
    on(drag, "drag-end", dragEnd, host);
    on(drag, "cancel", dragCancel, host);
    gtk_widget_add_controller(layer, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* motion = gtk_event_controller_motion_new();
    on(motion, "enter", pointerMoved, host);
    on(motion, "motion", pointerMoved, host);
    gtk_widget_add_controller(layer, motion);

    GtkEventController* scroll = gtk_event_controller_scroll_new(
        GtkEventControllerScrollFlags(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES));
    on(scroll, "scroll", scrolled, host);
    gtk_widget_add_controller(layer, scroll);

    gtk_im_context_set_client_widget(host.inputMethod(), layer);
    on(host.inputMethod(), "commit", committed, host);
    GtkEventController* keys = gtk_event_controller_key_new();
    // The capture phase runs from the window down, so a key is seen here before a focused web view
    // can take it.
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    on(keys, "key-pressed", keyPressed, host);
    on(keys, "key-released", keyReleased, host);
    gtk_widget_add_controller(GTK_WIDGET(host.gtkWindow()), keys);
}

} // namespace platform
