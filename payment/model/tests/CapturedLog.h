#pragma once

#include "platform/foundation/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace payment::testing {

// Collects the console lines written while it lives, from whichever thread writes them.
class CapturedLog {
public:
    CapturedLog() {
        lines().clear();
        platform::setLogSink([](std::string_view line) {
            std::lock_guard lock(guard());
            lines().emplace_back(line);
        });
    }
    ~CapturedLog() { platform::setLogSink(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // For a test whose writers have finished.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> written;
        return written;
    }
    // A copy, safe to take while another thread may still be writing.
    static std::vector<std::string> snapshot() {
        std::lock_guard lock(guard());
        return lines();
    }

private:
    static std::mutex& guard() {
        static std::mutex mutex;
        return mutex;
    }
};

} // namespace payment::testing
