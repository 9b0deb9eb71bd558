#pragma once

#include "payment/model/Value.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace payment::test {

inline std::filesystem::path formFixturePath(const std::string& family, const std::string& name) {
    return std::filesystem::path(TILL_SOURCE_DIR) / "payment/model/tests/fixtures" / family / name;
}

// A fixture file decoded; a file that is missing or does not parse fails the test.
inline Json formFixture(const std::string& family, const std::string& name) {
    std::ifstream in(formFixturePath(family, name));
    Json json = Json::parse(in, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << family << "/" << name;
    return json;
}

// Keeps the console lines written while it lives.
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
        static std::vector<std::string> kept;
        return kept;
    }
};

} // namespace payment::test
