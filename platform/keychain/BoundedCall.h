#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

// Runs `call` on a thread of its own and waits for it at most `bound`. A call still running then
// has its cancellable cancelled and is left to end by itself, its answer dropped: the Secret
// Service library waits 25 s for each unanswered D-Bus call, and for a prompt nobody answers
// for ever, and no caller of ours may be held that long.
template <typename T>
std::optional<T> callWithin(std::chrono::milliseconds bound, std::function<T(GCancellable*)> call) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        std::optional<T> answer;
        GCancellable* cancellable = g_cancellable_new();
        Shared() = default;
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;
        ~Shared() { g_object_unref(cancellable); }
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, call = std::move(call)] {
        T answer = call(shared->cancellable);
        std::lock_guard lock(shared->mutex);
        shared->answer = std::move(answer);
        shared->ended.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->ended.wait_for(lock, bound, [&] { return shared->answer.has_value(); })) {
        g_cancellable_cancel(shared->cancellable);
        return std::nullopt;
    }
    return std::move(shared->answer);
}

} // namespace platform
