#pragma once

#include "platform/foundation/tests/ScopedEnvironment.h"

#include <optional>
#include <string>

namespace payment::test {

// Sets the locale variables (and the preferred languages, when given) for one test and puts
// the old values back.
class LocaleScope {
public:
    explicit LocaleScope(const char* locale, const char* languages = nullptr)
        : variables_{
              {"LC_ALL", locale},
              {"LANGUAGE", languages ? std::optional<std::string>(languages) : std::nullopt}} {}

private:
    platform::test::ScopedEnvironment variables_;
};

} // namespace payment::test
