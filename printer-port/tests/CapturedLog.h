/*
 * Collects log lines in one shared vector while a CapturedLog lives. The constructor empties the
 * vector before installing its sink and the destructor removes only the sink, so lines stay
 * readable until the next instance starts.
 */
#pragma once

#include "platform/foundation/Log.h"

#include <algorithm>
#include <string>
#include <vector>

// The console lines written while it lives.
inline std::vector<std::string>& logged() {
    static std::vector<std::string> lines;
    return lines;
}

struct CapturedLog {
    CapturedLog() {
        logged().clear();
        platform::setLogSink([](std::string_view line) { logged().emplace_back(line); });
    }
    ~CapturedLog() { platform::setLogSink(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    bool has(const std::string& line) const {
        return std::find(logged().begin(), logged().end(), line) != logged().end();
    }
};
