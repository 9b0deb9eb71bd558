#pragma once

#include "payment/model/Value.h"

#include <fstream>
#include <sstream>
#include <string>

namespace payment::testing {

// A small JSON file beside the tests: fixtures/<family>/<name>. Parse errors fail loudly, since
// a broken fixture is a broken test.
inline Json fixtureJson(const std::string& family, const std::string& name) {
    std::ifstream in(std::string(TILL_SOURCE_DIR) + "/payment/model/tests/fixtures/" + family +
                     "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

} // namespace payment::testing
