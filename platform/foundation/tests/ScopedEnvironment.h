#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::test {

// Environment variables set for as long as it lives: at the end each holds again what it held
// before the first change, or is unset again, however the test body ended.
class ScopedEnvironment {
public:
    using Setting = std::pair<std::string, std::optional<std::string>>;

    ScopedEnvironment() = default;
    ScopedEnvironment(std::initializer_list<Setting> settings) {
        for (const auto& [name, value] : settings)
            set(name, value);
    }
    ~ScopedEnvironment() {
        for (auto change = saved_.rbegin(); change != saved_.rend(); ++change)
            apply(change->first, change->second);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets `name`, or unsets it when `value` is empty.
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::vector<Setting> saved_;
};

} // namespace platform::test
