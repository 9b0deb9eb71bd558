#pragma once

#include "platform/dispatch/Queue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

// Hands values produced on any thread to a handler on a queue. Only the newest undelivered
// value is kept: a camera that produces faster than the handler consumes drops stale pictures
// rather than building a backlog. Once closed, nothing more reaches the handler, not even what
// was already posted.
template <typename T> class LatestDelivery {
public:
    using Handler = std::function<void(const T&)>;

    LatestDelivery() = default;
    LatestDelivery(const LatestDelivery&) = delete;
    LatestDelivery& operator=(const LatestDelivery&) = delete;
    ~LatestDelivery() { close(); }

    // The queue must stay alive until close() has returned.
    void open(Queue& queue, Handler handler) {
        auto channel = std::make_shared<Channel>(queue, std::move(handler));
        std::lock_guard lock(mutex_);
        if (channel_) {
            channel_->close();
        }
        channel_ = std::move(channel);
    }

    void close() {
        std::lock_guard lock(mutex_);
        if (channel_) {
            channel_->close();
            channel_.reset();
        }
    }

    bool isOpen() const {
        std::lock_guard lock(mutex_);
        return channel_ && channel_->isOpen();
    }

    // Any thread.
    void deliver(T value) {
        if (auto channel = current()) {
            channel->deliver(std::move(value));
        }
    }

    // Any thread: runs `task` once on the queue, unless the delivery is closed first; from then
    // on nothing more is delivered. A failed stream reports its error this way.
    void finish(Task task) {
        if (auto channel = current()) {
            channel->finish(std::move(task));
        }
    }

private:
    class Channel : public std::enable_shared_from_this<Channel> {
    public:
        Channel(Queue& queue, Handler handler) : queue_(queue), handler_(std::move(handler)) {}

        void close() {
            std::lock_guard lock(mutex_);
            open_ = false;
            pending_.reset();
        }
        bool isOpen() const {
            std::lock_guard lock(mutex_);
            return open_;
        }

        void deliver(T value) {
            std::lock_guard lock(mutex_);
            if (!open_) {
                return;
            }
            bool posted = pending_.has_value();
            pending_ = std::move(value);
            if (!posted) {
                queue_.async([self = this->shared_from_this()] { self->handOver(); });
            }
        }

        void finish(Task task) {
            std::lock_guard lock(mutex_);
            if (!open_) {
                return;
            }
            queue_.async([self = this->shared_from_this(), task = std::move(task)] {
                if (self->takeLast()) {
                    task();
                }
            });
        }

    private:
        void handOver() {
            std::optional<T> value;
            {
                std::lock_guard lock(mutex_);
                if (!open_) {
                    return;
                }
                value.swap(pending_);
            }
            if (value) {
                handler_(*value);
            }
        }

        bool takeLast() {
            std::lock_guard lock(mutex_);
            bool wasOpen = open_;
            open_ = false;
            pending_.reset();
            return wasOpen;
        }

        Queue& queue_;
        Handler handler_;
        mutable std::mutex mutex_;
        bool open_ = true;
        std::optional<T> pending_;
    };

    std::shared_ptr<Channel> current() const {
        std::lock_guard lock(mutex_);
        return channel_;
    }

    mutable std::mutex mutex_;
    std::shared_ptr<Channel> channel_;
};

} // namespace platform
