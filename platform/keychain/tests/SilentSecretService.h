#pragma once

#include "platform/foundation/tests/TempDir.h"
#include "platform/foundation/tests/TiedProcess.h"
#include "platform/keychain/tests/PrivateSessionBus.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace platform::test {

// A private session bus on which the Secret Service's name is owned by a connection that takes
// every call and answers none, as a service stuck on a prompt does: each call waits until its
// caller gives up. The library that reaches the Secret Service keeps the process's first
// session bus, so a test program has one of these for all its tests. The bus is started here
// and ended by its own id.
class SilentSecretService {
public:
    static SilentSecretService& forThisProgram() {
        static SilentSecretService service;
        return service;
    }

    ~SilentSecretService() {
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        stopTiedProcess(busPid_);
    }
    SilentSecretService(const SilentSecretService&) = delete;
    SilentSecretService& operator=(const SilentSecretService&) = delete;

    // Waits until a call has reached the service (none is ever answered); false when none
    // comes for a minute, which no caller takes to send one.
    bool waitForACall() {
        std::unique_lock lock(mutex_);
        return called_.wait_for(lock, std::chrono::minutes(1), [this] { return calls_ > 0; });
    }

    std::string failure;

private:
    SilentSecretService() {
        busPid_ = startPrivateSessionBus(dir_.path(), environment_);
        if (busPid_ < 0) {
            failure = "no private session bus";
            return;
        }
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            std::getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!connection_) {
            failure = "cannot reach the private bus";
            g_clear_error(&error);
            return;
        }
        g_dbus_connection_add_filter(connection_, &SilentSecretService::take, this, nullptr);
        constexpr guint doNotQueue = 4;
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", doNotQueue),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        guint owner = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &owner);
            g_variant_unref(reply);
        }
        g_clear_error(&error);
        constexpr guint primaryOwner = 1;
        if (owner != primaryOwner) {
            failure = "the Secret Service's name could not be taken";
        }
    }

    // Runs on the connection's own thread for every message in or out.
    static GDBusMessage* take(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                              gpointer self) {
        if (incoming &&
            g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            auto* service = static_cast<SilentSecretService*>(self);
            std::lock_guard lock(service->mutex_);
            ++service->calls_;
            service->called_.notify_all();
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    ScopedEnvironment environment_;
    TempDir dir_;
    pid_t busPid_ = -1;
    GDBusConnection* connection_ = nullptr;
    std::mutex mutex_;
    std::condition_variable called_;
    size_t calls_ = 0;
};

} // namespace platform::test
