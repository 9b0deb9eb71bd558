#pragma once

#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/keychain/FileKeychain.h"
#include "printer-extension/cloud/CloudServicesSettings.h"
#include "tools/https-double/HttpsDouble.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// The service's test values: a key and IV of the agreed lengths, made for these tests only.
inline constexpr const char* testReceiptKey = "Tk9rR3ceiptKey0123456789abcdefXY";
inline constexpr const char* testReceiptIV = "iv0123456789abcd";

// Each test gets its own settings file, keychain file and cloud service double, and the
// cloud settings point at the double.
class CloudFixture : public ::testing::Test {
protected:
    CloudFixture();
    ~CloudFixture() override;

    void registerDevice();
    std::string userDefaultsText() const;
    std::string keychainText() const;

    platform::test::TempDir folder;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<platform::FileKeychain> keychain;
    // One service double serves every test of the program; each test starts with no rules and
    // no recorded requests.
    httpsdouble::HttpsDouble& service;
    CloudServicesSettings settings;
};
