#pragma once

#include "platform/foundation/tests/ScopedEnvironment.h"

#include <ctime>
#include <optional>

namespace platform::test {

// Runs a test body under another TZ and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        zone_.emplace();
        zone_->set("TZ", zone);
        ::tzset();
    }
    ~ScopedTimeZone() {
        zone_.reset();
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnvironment> zone_;
};

} // namespace platform::test
