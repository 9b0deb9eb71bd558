#pragma once

#include "payment/model/Value.h"

#include "platform/foundation/Log.h"

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace payment::test {

// A fixture of payment/model/tests/fixtures, decoded; a discarded value when it does not parse.
inline Json signupFixture(const std::string& relativePath) {
    std::ifstream in(std::string(TILL_SOURCE_DIR) + "/payment/model/tests/fixtures/" +
                     relativePath);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str(), nullptr, false);
}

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

} // namespace payment::test
