#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace payment::test {

// Sets the locale variables (and the preferred languages, when given) for one test and puts
// the old values back.
class LocaleScope {
public:
    explicit LocaleScope(const char* locale, const char* languages = nullptr) {
        for (const char* name : {"LC_ALL", "LANGUAGE"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("LC_ALL", locale, 1);
        languages ? setenv("LANGUAGE", languages, 1) : unsetenv("LANGUAGE");
    }
    ~LocaleScope() {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace payment::test
