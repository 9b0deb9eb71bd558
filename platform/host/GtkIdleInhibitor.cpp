/*
 * Keeps the screen from blanking by asking the desktop over D-Bus: first the session manager, then
 * the portal if no session manager is there. A shared Session records what is wanted, whether a
 * question is under way and what was granted. setInhibited() changes the wish and calls ask() or
 * release(); the answers arrive later and end in answered(), which settles the grant against the
 * wish as it is by then. Pending calls share ownership of the Session, so it can outlive the
 * inhibitor.
 */
#include "platform/host/GtkIdleInhibitor.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"
#include "platform/ui/IdleTimer.h"

#include <gdk/x11/gdkx.h>

#include <optional>

namespace platform {

namespace {

// The inhibition flag for idling, the same number for the session manager and the portal.
constexpr guint32 kInhibitIdle = 8;

constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// What the desktop granted: a session manager's cookie, or the portal's request to close.
struct Grant {
    guint32 cookie = 0;
    // Empty for a session manager's grant; release() uses this to tell the two kinds apart.
    std::string portalRequest;
};

} // namespace

struct GtkIdleInhibitor::Session {
    ~Session() { g_clear_object(&connection); }

    GDBusConnection* connection = nullptr;
    std::string applicationId;
    // Borrowed, and set to null when the inhibitor goes, since a late answer may still lead to
    // askPortal().
    GtkWindow* window = nullptr;
    std::string reason;
    bool wanted = false;
    // True from the first question until answered(), including the move from session manager to
    // portal, so that there is at most one question at a time.
    bool asking = false;
    std::optional<Grant> grant;
};

namespace {

using Session = GtkIdleInhibitor::Session;

// Answers come back on the main queue after the inhibitor may be gone: each call holds the
// session it was made for.
gpointer held(const std::shared_ptr<Session>& session) {
    return new std::shared_ptr<Session>(session);
}

// Undoes held(): frees the heap copy and returns the session. Each callback must call it exactly
// once, whatever the outcome, or the session leaks.
std::shared_ptr<Session> taken(gpointer data) {
    auto* heldSession = static_cast<std::shared_ptr<Session>*>(data);
    std::shared_ptr<Session> session = std::move(*heldSession);
    delete heldSession;
    return session;
}

void callWithoutAnswer(const Session& session, const char* service, const char* path,
                       const char* interface, const char* method, GVariant* arguments) {
    g_dbus_connection_call(session.connection, service, path, interface, method, arguments, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

// Gives the grant back, if there is one. While a question is still pending there is none yet, and
// answered() does the release instead.
void release(Session& session) {
    if (!session.grant) {
        return;
    }
    if (session.grant->portalRequest.empty()) {
        callWithoutAnswer(session, kSessionManager, kSessionManagerPath, kSessionManager,
                          "Uninhibit", g_variant_new("(u)", session.grant->cookie));
    } else {
        callWithoutAnswer(session, kPortal, session.grant->portalRequest.c_str(),
                          "org.freedesktop.portal.Request", "Close", nullptr);
    }
    session.grant.reset();
}

// Ends the question. If the wish was withdrawn meanwhile, the fresh grant is returned at once; if
// it was withdrawn and then renewed, the grant is simply kept.
void answered(Session& session, std::optional<Grant> grant) {
    session.asking = false;
    session.grant = std::move(grant);
    if (!session.wanted) {
        release(session);
    }
}

// Calls are made with NO_AUTO_START, so a service that is not running yields an error instead of
// being started. Both errors mean that nobody owns the name.
bool noSuchService(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

// Takes ownership of the error. The wish stays set, but nothing is retried until
// setInhibited(true) is called again.
void refused(Session& session, GError* error) {
    log(noSuchService(error)
            ? std::string("the screen may blank: the session has neither a session manager nor a "
                          "desktop portal to keep it on")
            : "the desktop was asked to keep the screen on and refused: " +
                  escapedForConsole(error->message));
    g_error_free(error);
    answered(session, std::nullopt);
}

// The X11 window the inhibition is for, or 0 when there is none (the session then applies it
// to the application as a whole).
guint32 x11Window(GtkWindow* window) {
    GdkSurface* surface = window ? gtk_native_get_surface(GTK_NATIVE(window)) : nullptr;
    return surface && GDK_IS_X11_SURFACE(surface)
               ? static_cast<guint32>(gdk_x11_surface_get_xid(surface))
               : 0;
}

void portalAnswered(GObject* connection, GAsyncResult* result, gpointer data) {
    auto session = taken(data);
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    if (!answer) {
        refused(*session, error);
        return;
    }
    const char* request = nullptr;
    g_variant_get(answer, "(&o)", &request);
    // The request path points into the answer, so it is copied into the grant before the answer is
    // released.
    answered(*session, Grant{.portalRequest = request});
    g_variant_unref(answer);
}

void askPortal(const std::shared_ptr<Session>& session) {
    const guint32 xid = x11Window(session->window);
    const std::string parent = xid ? "x11:" + std::to_string(xid) : std::string();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "reason",
                          g_variant_new_string(session->reason.c_str()));
    g_dbus_connection_call(
        session->connection, kPortal, kPortalPath, "org.freedesktop.portal.Inhibit", "Inhibit",
        g_variant_new("(sua{sv})", parent.c_str(), kInhibitIdle, &options), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, portalAnswered, held(session));
}

void sessionManagerAnswered(GObject* connection, GAsyncResult* result, gpointer data) {
    auto session = taken(data);
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    // Only a missing service leads on to the portal; a session manager that is there and refuses
    // has the last word. Asking stays true, as the portal's answer will end it.
    if (!answer && noSuchService(error)) {
        g_error_free(error);
        askPortal(session);
        return;
    }
    if (!answer) {
        refused(*session, error);
        return;
    }
    guint32 cookie = 0;
    g_variant_get(answer, "(u)", &cookie);
    g_variant_unref(answer);
    // A cookie of 0 counts as no grant.
    answered(*session, cookie ? std::optional<Grant>(Grant{.cookie = cookie}) : std::nullopt);
}

void ask(const std::shared_ptr<Session>& session) {
    // Makes repeated wishes harmless: nothing is sent while a question is pending or a grant is
    // held. Without a bus connection, nothing is ever asked.
    if (!session->wanted || session->asking || session->grant || !session->connection) {
        return;
    }
    session->asking = true;
    g_dbus_connection_call(
        session->connection, kSessionManager, kSessionManagerPath, kSessionManager, "Inhibit",
        g_variant_new("(susu)", session->applicationId.c_str(), x11Window(session->window),
                      session->reason.c_str(), kInhibitIdle),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, sessionManagerAnswered,
        held(session));
}

} // namespace

GtkIdleInhibitor::GtkIdleInhibitor(GtkApplication* application, GtkWindow* window,
                                   std::string reason)
    : session_(std::make_shared<Session>()) {
    if (application) {
        GDBusConnection* connection = g_application_get_dbus_connection(G_APPLICATION(application));
        // Read once, here: GApplication has no connection before it is registered, and an
        // inhibitor made that early would never ask.
        session_->connection = connection ? G_DBUS_CONNECTION(g_object_ref(connection)) : nullptr;
        const char* id = g_application_get_application_id(G_APPLICATION(application));
        session_->applicationId = id ? id : "";
    }
    session_->window = window;
    session_->reason = std::move(reason);
}

// The backend goes first because its lambda captures this. Withdrawing the wish then returns a
// held grant, or leaves answered() to return one that is still on its way.
GtkIdleInhibitor::~GtkIdleInhibitor() {
    if (installed_) {
        ui::IdleTimer::setBackend({});
    }
    setInhibited(false);
    session_->window = nullptr;
}

void GtkIdleInhibitor::install() {
    installed_ = true;
    ui::IdleTimer::setBackend([this](bool disabled) { setInhibited(disabled); });
    // The timer may have been disabled before the backend was in place, so its present state is
    // applied as well.
    setInhibited(ui::IdleTimer::isIdleTimerDisabled());
}

void GtkIdleInhibitor::setInhibited(bool inhibited) {
    session_->wanted = inhibited;
    if (inhibited) {
        ask(session_);
    } else {
        release(*session_);
    }
}

// False while the question is still pending, not only after a refusal.
bool GtkIdleInhibitor::granted() const {
    return session_->grant.has_value();
}

} // namespace platform
