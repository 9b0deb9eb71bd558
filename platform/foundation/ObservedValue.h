#pragma once

#include <functional>
#include <map>
#include <utility>

namespace platform {

// A property that others can watch: every set reports the old and the new value to each
// observer, equal or not (observers that care compare them), in the order they registered.
// Not thread-safe: set and observe on one thread.
template <typename T> class ObservedValue {
public:
    using Handler = std::function<void(const T& oldValue, const T& newValue)>;
    using Token = unsigned long;

    ObservedValue() = default;
    explicit ObservedValue(T value) : value_(std::move(value)) {}
    ObservedValue(const ObservedValue&) = delete;
    ObservedValue& operator=(const ObservedValue&) = delete;

    const T& get() const { return value_; }
    void set(T value) {
        T old = std::exchange(value_, std::move(value));
        auto observers = observers_;
        for (const auto& [token, handler] : observers) {
            if (observers_.count(token) != 0) {
                handler(old, value_);
            }
        }
    }

    Token observe(Handler handler) {
        observers_.emplace(next_, std::move(handler));
        return next_++;
    }
    void removeObserver(Token token) { observers_.erase(token); }

private:
    T value_{};
    std::map<Token, Handler> observers_;
    Token next_ = 1;
};

} // namespace platform
