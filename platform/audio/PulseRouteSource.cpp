/*
 * Follows the default output and input of the PulseAudio server and reports their active ports as
 * the route. Connecting starts the event thread, waits until the server is ready and takes a first
 * reading. After that, a server event starts a refresh, which asks for the names of the defaults
 * and then for the two devices; when both answers are in, publish compares them with the last
 * route and calls the handler on a change. The loop lock covers the reading in progress, a
 * separate mutex the published route and the handler.
 */
#include "platform/audio/PulseRouteSource.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/PulsePorts.h"

#include <pulse/pulseaudio.h>

#include <mutex>

namespace platform::audio {

// The server connection: its own event thread (the threaded main loop), the route last read, and
// a re-read of the default output and input whenever the server reports a change of them.
class PulseConnection {
public:
    // Also cleans up after a connect that failed partway, hence the null checks. The context is
    // let go under the loop lock, but that lock must be released before the stop, which waits for
    // the event thread to end.
    ~PulseConnection() {
        if (context_) {
            pa_threaded_mainloop_lock(loop_);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            pa_threaded_mainloop_unlock(loop_);
        }
        if (loop_) {
            pa_threaded_mainloop_stop(loop_);
            pa_threaded_mainloop_free(loop_);
        }
    }

    Result<void> connect() {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return AudioError::make(AudioError::NoDevice, "no sound server event loop");
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "till");
        if (!context_)
            return AudioError::make(AudioError::NoDevice, "no sound server context");
        pa_context_set_state_callback(context_, &PulseConnection::stateChanged, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return serverError("connecting to the sound server");
        // The lock is taken before the thread starts, so no state change can slip between the test
        // and the wait below; the wait gives the lock up while it sleeps.
        pa_threaded_mainloop_lock(loop_);
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_unlock(loop_);
            return AudioError::make(AudioError::NoDevice, "no sound server event thread");
        }
        while (!settled(pa_context_get_state(context_)))
            pa_threaded_mainloop_wait(loop_);
        bool ready = pa_context_get_state(context_) == PA_CONTEXT_READY;
        if (ready)
            subscribe();
        pa_threaded_mainloop_unlock(loop_);
        if (!ready)
            return serverError("connecting to the sound server");
        return {};
    }

    AudioRoute route() {
        std::lock_guard lock(mutex_);
        return route_;
    }

    void setHandler(RouteSource::ChangeHandler handler) {
        // The event thread calls the handler under the loop lock, so taking it here means no
        // call of the old handler is running once this returns.
        bool onEventThread = pa_threaded_mainloop_in_thread(loop_) != 0;
        // Callbacks already run with the loop lock held, and the event thread must not take it
        // again; the test lets a handler replace itself.
        if (!onEventThread)
            pa_threaded_mainloop_lock(loop_);
        {
            std::lock_guard lock(mutex_);
            handler_ = std::move(handler);
        }
        if (!onEventThread)
            pa_threaded_mainloop_unlock(loop_);
    }

private:
    // Ready, failed and terminated end the wait in connect; connecting, authorising and setting
    // the name do not.
    static bool settled(pa_context_state_t state) {
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    }

    Error serverError(const std::string& step) {
        return AudioError::make(AudioError::NoDevice,
                                step + ": " + pa_strerror(pa_context_errno(context_)));
    }

    static void stateChanged(pa_context*, void* user) {
        pa_threaded_mainloop_signal(static_cast<PulseConnection*>(user)->loop_, 0);
    }

    void subscribe() {
        pa_context_set_subscribe_callback(context_, &PulseConnection::serverEvent, this);
        auto mask = static_cast<pa_subscription_mask_t>(
            PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_CARD |
            PA_SUBSCRIPTION_MASK_SERVER);
        release(pa_context_subscribe(context_, mask, nullptr, nullptr));
        refresh();
        // The first reading is the route at connection time, not a change.
        while (pending_ > 0 && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
            pa_threaded_mainloop_wait(loop_);
    }

    static void release(pa_operation* operation) {
        if (operation)
            pa_operation_unref(operation);
    }

    static void serverEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* user) {
        static_cast<PulseConnection*>(user)->refresh();
    }

    // At most one reading runs at a time. Events during it just set `again_`, so three of them
    // lead to one more reading, started by partDone. The 2 stands for the sink's answer and the
    // source's.
    void refresh() {
        if (pending_ > 0) {
            again_ = true;
            return;
        }
        pending_ = 2;
        release(pa_context_get_server_info(context_, &PulseConnection::serverInfo, this));
    }

    static void serverInfo(pa_context* context, const pa_server_info* info, void* user) {
        auto* self = static_cast<PulseConnection*>(user);
        // A failed query ends the reading and wakes a waiter in subscribe; the last route stays.
        if (!info) {
            self->pending_ = 0;
            pa_threaded_mainloop_signal(self->loop_, 0);
            return;
        }
        // The inputs start as an empty list, not as none: sourceInfo dereferences them, and a
        // server without a usable input must not look like one that does not list inputs.
        self->next_ = {{}, std::vector<RoutePort>{}};
        pa_operation* sink = nullptr;
        if (info->default_sink_name)
            sink = pa_context_get_sink_info_by_name(context, info->default_sink_name,
                                                    &PulseConnection::sinkInfo, self);
        self->started(sink);
        pa_operation* source = nullptr;
        if (info->default_source_name)
            source = pa_context_get_source_info_by_name(context, info->default_source_name,
                                                        &PulseConnection::sourceInfo, self);
        self->started(source);
    }

    // A query that could not be sent (no default device) counts as answered with nothing.
    void started(pa_operation* operation) {
        if (operation)
            release(operation);
        else
            partDone();
    }

    template <typename PortInfo> static ServerPort serverPort(const PortInfo* port) {
        ServerPort server;
        if (!port)
            return server;
        server.name = port->name ? port->name : "";
        server.type = port->type;
        if (port->available == PA_PORT_AVAILABLE_NO)
            server.availability = ServerPort::Availability::No;
        else if (port->available == PA_PORT_AVAILABLE_YES)
            server.availability = ServerPort::Availability::Yes;
        return server;
    }

    // Called once with the device and once more with the end of the list.
    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* user) {
        auto* self = static_cast<PulseConnection*>(user);
        if (info)
            self->next_.outputs.push_back(outputPortFor(serverPort(info->active_port)));
        // `eol` is positive at the end of the list and negative on an error; either way this part
        // is over, for instance when the device vanished after its name was read.
        if (eol != 0)
            self->partDone();
    }

    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* user) {
        auto* self = static_cast<PulseConnection*>(user);
        // A monitor of an output records no microphone.
        if (info && info->monitor_of_sink == PA_INVALID_INDEX)
            self->next_.inputs->push_back(inputPortFor(serverPort(info->active_port)));
        if (eol != 0)
            self->partDone();
    }

    void partDone() {
        // With no default source, `pending_` goes from 2 to 1 in `started`, and to 0 when the
        // sink's list ends.
        if (--pending_ > 0)
            return;
        publish();
        pa_threaded_mainloop_signal(loop_, 0);
        if (std::exchange(again_, false))
            refresh();
    }

    void publish() {
        // `connected_` is set even when the first reading equals the initial speaker route, so
        // that the next change is reported.
        bool first = !std::exchange(connected_, true);
        RouteChange change;
        RouteSource::ChangeHandler handler;
        {
            std::lock_guard lock(mutex_);
            // Port names count in the comparison, so a move between two speaker ports is a change
            // too, with the reason Unknown.
            if (next_ == route_)
                return;
            change = {route_, next_, reasonForChange(route_, next_)};
            route_ = next_;
            handler = handler_;
        }
        // Called without the mutex, so the handler may ask for the current route. The loop lock is
        // still held, so a slow handler holds up server events.
        if (handler && !first)
            handler(change);
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    // Touched on the event thread (or under the loop lock) only.
    int pending_ = 0;
    bool again_ = false;
    bool connected_ = false;
    AudioRoute next_;

    // Guards `route_` and `handler_`. It is taken inside the loop lock, never the other way round,
    // and lets route() answer without waiting for the event thread's callbacks.
    std::mutex mutex_;
    AudioRoute route_ = AudioRoute::speaker();
    RouteSource::ChangeHandler handler_;
};

Result<std::shared_ptr<PulseRouteSource>> PulseRouteSource::connect() {
    auto connection = std::make_unique<PulseConnection>();
    auto connected = connection->connect();
    if (!connected)
        return connected.error();
    return std::shared_ptr<PulseRouteSource>(new PulseRouteSource(std::move(connection)));
}

PulseRouteSource::PulseRouteSource(std::unique_ptr<PulseConnection> connection)
    : connection_(std::move(connection)) {}

PulseRouteSource::~PulseRouteSource() = default;

AudioRoute PulseRouteSource::currentRoute() {
    return connection_->route();
}

void PulseRouteSource::setChangeHandler(ChangeHandler handler) {
    connection_->setHandler(std::move(handler));
}

} // namespace platform::audio
