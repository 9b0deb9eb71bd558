#pragma once

#include "platform/dispatch/Clock.h"

#include <glib.h>

#include <functional>

namespace platform::hosttest {

// Turns the GTK loop (which drives the main queue) until `done` holds or the time is up.
inline bool runUntil(const std::function<bool()>& done,
                     platform::Duration timeout = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    guint tick = g_timeout_add(
        10, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return done();
}

} // namespace platform::hosttest
