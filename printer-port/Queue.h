#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace printerport {

// A bounded first-in-first-out list: once it holds maxCount elements, each new one pushes out
// the oldest. A queue without a capacity holds nothing (0 is not unbounded).
template <typename T> class Queue {
public:
    Queue() = default;
    // None for a size of 0.
    static std::unique_ptr<Queue> queueWithSize(uint64_t n) {
        return n == 0 ? nullptr : std::unique_ptr<Queue>(new Queue(n));
    }

    void enqueue(T element) {
        std::lock_guard lock(mutex_);
        if (maxCount_ == 0) {
            return;
        }
        if (queue_.size() >= maxCount_) {
            queue_.pop_front();
        }
        queue_.push_back(std::move(element));
    }
    std::optional<T> dequeue() {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            return std::nullopt;
        }
        T oldest = std::move(queue_.front());
        queue_.pop_front();
        return oldest;
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    // 0 is the oldest.
    T operator[](size_t index) const {
        std::lock_guard lock(mutex_);
        return queue_.at(index);
    }
    std::optional<T> lastObject() const {
        std::lock_guard lock(mutex_);
        return queue_.empty() ? std::nullopt : std::optional<T>(queue_.back());
    }
    // The elements, oldest first.
    std::vector<T> queue() const {
        std::lock_guard lock(mutex_);
        return {queue_.begin(), queue_.end()};
    }
    uint64_t maxCount() const { return maxCount_; }

private:
    explicit Queue(uint64_t n) : maxCount_(n) {}

    mutable std::mutex mutex_;
    std::deque<T> queue_;
    uint64_t maxCount_ = 0;
};

} // namespace printerport
