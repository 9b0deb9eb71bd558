#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::atomic<LogSink> sink{nullptr};
std::mutex consoleMutex;
} // namespace

void log(std::string_view message) {
    if (LogSink s = sink.load()) {
        s(message);
        return;
    }
    std::lock_guard lock(consoleMutex);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

void setLogSink(LogSink s) {
    sink.store(s);
}

} // namespace platform
