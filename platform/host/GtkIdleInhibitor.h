#pragma once

#include <gtk/gtk.h>

#include <string>

namespace platform {

// The idle timer of the UI layer as an idle inhibition of the GTK application: while the timer
// is disabled the session is asked not to blank the screen or suspend on behalf of the window.
class GtkIdleInhibitor {
public:
    GtkIdleInhibitor(GtkApplication* application, GtkWindow* window, std::string reason);
    ~GtkIdleInhibitor();
    GtkIdleInhibitor(const GtkIdleInhibitor&) = delete;
    GtkIdleInhibitor& operator=(const GtkIdleInhibitor&) = delete;

    // Makes this the UI layer's idle timer backend, applying its current state.
    void install();
    void setInhibited(bool inhibited);
    // The session's cookie while inhibited, else 0 (also 0 when the session refused).
    unsigned cookie() const { return cookie_; }

private:
    GtkApplication* application_;
    GtkWindow* window_;
    std::string reason_;
    unsigned cookie_ = 0;
    bool installed_ = false;
};

} // namespace platform
