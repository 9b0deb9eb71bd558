#include "platform/foundation/Log.h"

#include "platform/foundation/ConsoleText.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::atomic<LogSink> sink{nullptr};
std::mutex consoleMutex;
} // namespace

// The time is taken here, where every console line is written, so that no caller need add one.
void log(std::string_view message) {
    if (LogSink s = sink.load()) {
        s(message);
        return;
    }
    std::string text = consoleText(std::chrono::system_clock::now(), message);
    std::lock_guard lock(consoleMutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void setLogSink(LogSink s) {
    sink.store(s);
}

} // namespace platform
