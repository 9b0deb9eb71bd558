/*
 * Takes the place of the console and of the desktop's URL opener in tests. LogCapture is the log
 * sink for as long as it lives and collects lines in one static list behind one mutex, so its
 * instances share their lines and a test should hold one at a time. RecordingOpener notes each
 * URL, answers from its set of schemes and opens nothing.
 */
#pragma once

#include "platform/foundation/Log.h"
#include "platform/foundation/URLOpener.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace apptest {

// Console lines written while a test runs.
class LogCapture {
public:
    LogCapture() {
        // Lines left by an earlier capture are dropped before the sink is set.
        clear();
        platform::setLogSink(&LogCapture::add);
    }
    ~LogCapture() { platform::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex());
        return store();
    }
    bool contains(const std::string& part) const {
        auto all = lines();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    void clear() {
        std::lock_guard lock(mutex());
        store().clear();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& store() {
        static std::vector<std::string> s;
        return s;
    }
    static void add(std::string_view line) {
        std::lock_guard lock(mutex());
        store().emplace_back(line);
    }
};

// The desktop as a test sees it: which schemes have a handler, what was asked and opened.
class RecordingOpener final : public platform::URLOpener {
public:
    std::set<std::string> schemes{"http", "https", "tel", "mailto"};
    std::vector<std::string> asked;
    std::vector<std::string> opened;

    bool canOpenURL(const platform::URL& url) override {
        asked.push_back(url.absoluteString());
        return schemes.count(url.scheme()) > 0;
    }
    bool openURL(const platform::URL& url) override {
        // Noted before the answer, so a URL with an unhandled scheme such as ftp is listed here
        // too, although the result is false.
        opened.push_back(url.absoluteString());
        return schemes.count(url.scheme()) > 0;
    }
};

} // namespace apptest
