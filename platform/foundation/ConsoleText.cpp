/*
 * Splits a message at its newlines and puts the same stamp, worked out once, before each piece.
 */
#include "platform/foundation/ConsoleText.h"

#include <cstdio>
#include <ctime>

namespace platform {

namespace {

std::string timeStamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor rounds down even for times before 1970, so the milliseconds stay within 0 to 999.
    auto whole = floor<std::chrono::seconds>(when);
    std::time_t seconds = system_clock::to_time_t(whole);
    auto millis = duration_cast<milliseconds>(when - whole).count();
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[sizeof "23:59:59.999 "];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return text;
}

} // namespace

std::string consoleText(std::chrono::system_clock::time_point when, std::string_view message) {
    const std::string stamp = timeStamp(when);
    // Only one closing newline is dropped: "a\n" gives one line, "a\n\n" a second one holding just
    // the stamp. An empty message also gives one stamped line.
    if (!message.empty() && message.back() == '\n') {
        message.remove_suffix(1);
    }
    std::string text;
    for (;;) {
        size_t end = message.find('\n');
        text += stamp;
        text += message.substr(0, end);
        text += '\n';
        if (end == std::string_view::npos) {
            return text;
        }
        message.remove_prefix(end + 1);
    }
}

} // namespace platform
