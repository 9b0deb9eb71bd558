#pragma once

#include "payment/model/KLVJSSignupPhoneSpec.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace payment::testing {

inline std::filesystem::path phoneFixtures() {
    return std::filesystem::path(TILL_SOURCE_DIR) / "payment/NRVUIElements/tests/fixtures/phone";
}

// The package bundle the app ships.
inline std::filesystem::path shippedPackageBundle() {
    return std::filesystem::path(TILL_SOURCE_DIR) / "resources/KLVSharedResources.bundle";
}

// Parse errors fail loudly, since a broken fixture is a broken test.
inline Json phoneFixtureJson(const std::string& name) {
    std::ifstream in(phoneFixtures() / name);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// Dial prefix "00", trunk "0": Germany (49), Italy without trunk, Britain, and a country "xx"
// whose pattern runs away.
inline std::shared_ptr<KLVJSSignupPhoneSpec> sampleSpec() {
    Json json = phoneFixtureJson("spec_de_it_gb.json");
    return KLVJSSignupPhoneSpec::initWithJson(&json);
}

} // namespace payment::testing
