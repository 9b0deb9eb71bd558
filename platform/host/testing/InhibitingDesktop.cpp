/*
 * Brings up a mock desktop service, registers a GTK application on its bus and asks the mock
 * whether idling is inhibited. The mock has to start first, because registration connects the
 * application to the session bus. Construction stops at the first problem and leaves its text in
 * failure_, which a test checks before it calls holdsIdle(). Destruction releases the application
 * before the mock it talks to.
 */
#include "platform/host/testing/InhibitingDesktop.h"

#include "platform/bluetooth/tests/DBusMockProcess.h"

#include <gtest/gtest.h>

namespace platform::hosttest {

namespace {

struct Mock {
    const char* busName;
    const char* path;
    const char* interface;
    const char* templateFile;
};

Mock mockOf(InhibitingDesktop::Service service) {
    if (service == InhibitingDesktop::Service::SessionManager) {
        return {"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                "session_manager_template.py"};
    }
    return {"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
            "org.freedesktop.portal.Inhibit", "portal_inhibit_template.py"};
}

// Both services use the same bit for idle in their flags, so one constant serves either query.
constexpr guint32 kInhibitIdle = 8;

} // namespace

InhibitingDesktop::InhibitingDesktop(Service service, const char* applicationId)
    : service_(service) {
    const Mock mock = mockOf(service);
    mock_ = std::make_unique<DBusMockProcess>(
        mock.busName, std::string(TILL_SOURCE_DIR) + "/platform/host/tests/" + mock.templateFile,
        DBusMockProcess::Bus::Session);
    // Leaves application_ null, so holdsIdle() must not be called after this failure.
    if (!mock_->failure().empty()) {
        failure_ = mock_->failure();
        return;
    }
    application_ = gtk_application_new(applicationId, G_APPLICATION_DEFAULT_FLAGS);
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(application_), nullptr, &error)) {
        failure_ = error ? error->message : "the application could not register";
        g_clear_error(&error);
    }
}

InhibitingDesktop::~InhibitingDesktop() {
    // Accepts the null left by a mock that did not start, and also releases an application that
    // was created but could not register.
    g_clear_object(&application_);
    mock_.reset();
}

bool InhibitingDesktop::holdsIdle() const {
    const Mock mock = mockOf(service_);
    GError* error = nullptr;
    // Blocks until the mock replies or the default time-out passes. A reply of a type other than a
    // single boolean arrives as an error too.
    GVariant* answer = g_dbus_connection_call_sync(
        g_application_get_dbus_connection(G_APPLICATION(application_)), mock.busName, mock.path,
        mock.interface, "IsInhibited", g_variant_new("(u)", kInhibitIdle), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    // Marks the running test as failed without stopping it, so the false returned here means "not
    // known" and not "not inhibited".
    if (!answer) {
        ADD_FAILURE() << "the desktop could not be asked: " << error->message;
        g_clear_error(&error);
        return false;
    }
    gboolean held = FALSE;
    g_variant_get(answer, "(b)", &held);
    g_variant_unref(answer);
    return held;
}

} // namespace platform::hosttest
