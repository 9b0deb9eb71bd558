#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace payment::testing {

// Runs a test body under another TZ and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

inline const char* const kTestTimeZones[] = {"UTC", "America/New_York", "Asia/Kolkata",
                                             "Pacific/Kiritimati", "Pacific/Pago_Pago"};

} // namespace payment::testing
