/*
 * Describes an accessory as text and hands out its sessions, keeping a set of claimed protocols so
 * that each has one session at a time.
 */
#include "platform/accessory/Accessory.h"

#include "platform/accessory/Session.h"

#include <algorithm>

namespace platform::accessory {

std::string Accessory::description() const {
    std::string protocols;
    for (const auto& p : info_.protocolStrings) {
        protocols += (protocols.empty() ? "" : ", ") + p;
    }
    return "name: " + info_.name + "\nmanufacturer: " + info_.manufacturer +
           "\nmodelNumber: " + info_.modelNumber + "\nserialNumber: " + info_.serialNumber +
           "\nconnected: " + (isConnected() ? "YES" : "NO") + "\nprotocolStrings: " + protocols +
           "\n";
}

std::unique_ptr<Session> Accessory::openSession(const std::string& protocol) {
    const auto& protocols = info_.protocolStrings;
    if (!isConnected() ||
        std::find(protocols.begin(), protocols.end(), protocol) == protocols.end()) {
        return nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        // The claim is made under the lock but the connection outside it, so a slow device does
        // not block release() or other protocols.
        if (!protocolsInUse_.insert(protocol).second) {
            return nullptr;
        }
    }
    auto session = connectSession(protocol);
    if (!session) {
        // Gives the claim back, or the protocol would stay taken after a failed connect.
        release(protocol);
    }
    return session;
}

void Accessory::release(const std::string& protocol) {
    std::lock_guard lock(mutex_);
    protocolsInUse_.erase(protocol);
}

} // namespace platform::accessory
