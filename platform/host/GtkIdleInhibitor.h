#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace platform {

// The idle timer of the UI layer as an idle inhibition asked of the desktop: while the timer is
// disabled the session is asked not to blank the screen or suspend on behalf of the window. The
// asks go over the application's own D-Bus connection without waiting for their answers, so a
// session that is slow or hung never holds the main queue (the toolkit's own inhibit call waits
// for the answer with no bound). The GNOME session manager is asked first and the desktop portal
// when there is none, as the toolkit does.
class GtkIdleInhibitor {
public:
    GtkIdleInhibitor(GtkApplication* application, GtkWindow* window, std::string reason);
    ~GtkIdleInhibitor();
    GtkIdleInhibitor(const GtkIdleInhibitor&) = delete;
    GtkIdleInhibitor& operator=(const GtkIdleInhibitor&) = delete;

    // Makes this the UI layer's idle timer backend, applying its current state.
    void install();
    void setInhibited(bool inhibited);
    // Whether the desktop has granted the inhibition now held: false while it has not answered
    // and when it refused.
    bool granted() const;

    struct Session;

private:
    std::shared_ptr<Session> session_;
    bool installed_ = false;
};

} // namespace platform
