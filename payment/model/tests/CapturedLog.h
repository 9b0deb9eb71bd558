#pragma once

#include "platform/foundation/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace payment::testing {

// Collects the console lines written while it lives.
class CapturedLog {
public:
    CapturedLog() {
        lines().clear();
        platform::setLogSink([](std::string_view line) { lines().emplace_back(line); });
    }
    ~CapturedLog() { platform::setLogSink(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    static std::vector<std::string>& lines() {
        static std::vector<std::string> written;
        return written;
    }
};

} // namespace payment::testing
