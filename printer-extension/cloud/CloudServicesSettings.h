#pragma once

#include "platform/net/HttpsClient.h"

#include <string>

// The values the cloud receipt service and this client agree on. They are settings (the
// "cloudServices" dictionary of the user defaults overrides each field), never built into the
// program: hosts are HTTPS origins ("https://host" or "https://host:port").
struct CloudServicesSettings {
    std::string deviceApiHost = "https://device-api.cloud.example.com";
    std::string emulatorApiHost = "https://emulator-api.cloud.example.com";
    std::string receiptLinkBase = "https://receipts.cloud.example.com";
    // 32 letters and digits, and 16 lower-case letters and digits; empty until the service
    // hands them out, and no receipt address is made without them.
    std::string receiptKey;
    std::string receiptIV;
    std::string domainPrefix = "app.till.onyx";
    std::string webHost = "https://www.cloud.example.com";
    std::string dashboardHost = "https://dashboard.cloud.example.com";
    std::string apiHost = "https://api.cloud.example.com";
    platform::HttpsTrust trust;

    static CloudServicesSettings current();
    // Replaces what current() answers (a deployment's own values, or a test's).
    static void setCurrent(const CloudServicesSettings& settings);
};
