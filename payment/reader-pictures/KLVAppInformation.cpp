/*
 * Reads the app's icon names and display name from its information dictionary. Nothing is cached,
 * so each getter that needs the file opens and parses it again.
 */
#include "payment/reader-pictures/KLVAppInformation.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace payment {

namespace {

nlohmann::json readInformation(const platform::Bundle& bundle) {
    auto path = bundle.pathForResource("Info", "json");
    if (!path) {
        return nlohmann::json::object();
    }
    std::ifstream in(*path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, malformed or empty text gives a discarded value. That is not an
    // object, so it ends up as the same empty object as a missing file, and callers need only look
    // for their key.
    auto json = nlohmann::json::parse(text, nullptr, false);
    return json.is_object() ? json : nlohmann::json::object();
}

} // namespace

KLVAppInformation KLVAppInformation::main() {
    return KLVAppInformation(platform::Bundle::mainBundle());
}

std::optional<std::vector<std::string>> KLVAppInformation::iconFiles() const {
    auto json = readInformation(bundle_);
    auto it = json.find("CFBundleIconFiles");
    if (it == json.end() || !it->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& entry : *it) {
        // Entries that are not strings are skipped, so an array without any strings gives an empty
        // list, not an absent one.
        if (entry.is_string()) {
            names.push_back(entry.get_ref<const std::string&>());
        }
    }
    return names;
}

std::optional<std::string> KLVAppInformation::displayName() const {
    constexpr const char* key = "CFBundleDisplayName";
    auto localized = bundle_.localizedString(key, "InfoPlist");
    // Getting the key itself back is taken to mean there is no localised entry.
    if (localized != key) {
        return localized;
    }
    auto json = readInformation(bundle_);
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get_ref<const std::string&>();
}

} // namespace payment
