/*
 * Reaches the mock GeoClue2 service through proxies on the mock process's own connection, for
 * control calls and property reads.
 */
#include "platform/location/tests/GeoClueMock.h"

namespace {
constexpr const char* kBus = "org.freedesktop.GeoClue2";
} // namespace

GeoClueMock::GeoClueMock()
    : process_(kBus,
               std::string(TILL_SOURCE_DIR) + "/platform/location/tests/geoclue_template.py") {
    // Without a running mock there is no proxy, so check failure() before using call().
    if (process_.failure().empty()) {
        manager_ =
            sdbus::createProxy(process_.connection(), kBus, "/org/freedesktop/GeoClue2/Manager");
    }
}

GeoClueMock::~GeoClueMock() = default;

sdbus::Variant GeoClueMock::clientProperty(const std::string& name) {
    // Created on the first read and kept for later ones.
    if (!client_) {
        client_ =
            sdbus::createProxy(process_.connection(), kBus, "/org/freedesktop/GeoClue2/Client/1");
    }
    return client_->getProperty(name).onInterface("org.freedesktop.GeoClue2.Client");
}
