/*
 * Finds printers on the local networks by UDP broadcast. broadcastAddresses() works out where to
 * send, searchEthernet() repeats the probe to those addresses and gathers the answers, and
 * portInfoFromDiscoveryReply() turns each datagram into a PortInfo by fixed byte offsets.
 */
#include "printer-port/EthernetSearch.h"

#include "platform/foundation/Log.h"
#include "printer-port/PrinterCommands.h"
#include "printer-port/Socket.h"
#include "printer-port/Stopwatch.h"
#include "printer-port/TcpTransport.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace printerport {

namespace {

constexpr size_t macOffset = 78;
constexpr size_t addressOffset = 88;
constexpr size_t modelOffset = 204;

void sendProbe(int fd, const sockaddr_in& target) {
    if (sendto(fd, commands::modelProbe.data(), commands::modelProbe.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
        // errno is copied first because logging may overwrite it. A failed send does not end the
        // search; the other targets still get their probe.
        int error = errno;
        platform::log(std::string("sendto: ") + std::strerror(error));
        platform::log("errno = " + std::to_string(error));
    }
}

// An interface that is down, the loopback or a point-to-point link has no network to search.
std::optional<uint32_t> broadcastAddressOf(const ifaddrs& entry) {
    constexpr unsigned wanted = IFF_UP | IFF_BROADCAST;
    if (!entry.ifa_addr || !entry.ifa_netmask || entry.ifa_addr->sa_family != AF_INET ||
        (entry.ifa_flags & wanted) != wanted || (entry.ifa_flags & IFF_LOOPBACK)) {
        return std::nullopt;
    }
    uint32_t address = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr)->sin_addr.s_addr;
    uint32_t mask = reinterpret_cast<const sockaddr_in*>(entry.ifa_netmask)->sin_addr.s_addr;
    // Setting all host bits gives the broadcast address: under mask byte 255 an address byte 168
    // stays 168, under mask byte 0 a 20 becomes 255. Being bitwise, this works in network order
    // without conversion.
    return address | ~mask;
}

} // namespace

std::optional<PortInfo> portInfoFromDiscoveryReply(const uint8_t* b, size_t length) {
    // The 92 bytes asked for also cover the MAC at 78 to 83. The model at 204 may lie beyond a
    // datagram this short, so its reader is given the length too.
    if (length < addressOffset + 4) {
        return std::nullopt;
    }
    char name[32];
    std::snprintf(name, sizeof name, "TCP:%d.%d.%d.%d", b[addressOffset], b[addressOffset + 1],
                  b[addressOffset + 2], b[addressOffset + 3]);
    char mac[18];
    const uint8_t* m = b + macOffset;
    std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    return PortInfo(name, mac, textInDatagram(b, length, modelOffset));
}

bool searchEthernet(std::vector<PortInfo>& list, const std::vector<uint32_t>& broadcastAddresses) {
    Socket udp = udpSocket();
    if (!udp.valid()) {
        platform::log(std::string("socket(): ") + std::strerror(errno));
        return false;
    }
    if (broadcastAddresses.empty()) {
        platform::log("Failed to get broadcast address");
        return false;
    }
    // Without this flag the system refuses to send to a broadcast address.
    setFlag(udp.fd(), SOL_SOCKET, SO_BROADCAST, 1);
    std::vector<sockaddr_in> targets;
    for (uint32_t address : broadcastAddresses) {
        targets.push_back(endpoint(in_addr{address}, commands::modelProbePort));
    }
    Stopwatch watch;
    int64_t sent = 0;
    std::map<std::string, PortInfo> found;
    uint8_t buffer[1024];
    for (;;) {
        // A probe is due at 0, 3 and 6 seconds, but is sent only when the loop comes round: on a
        // silent network, with waits of 2 seconds, that is at about 0 and 4, and the search ends
        // at about 6.
        if (watch.elapsedWholeSeconds() / 3 >= sent) {
            for (const sockaddr_in& target : targets) {
                sendProbe(udp.fd(), target);
            }
            ++sent;
        }
        ssize_t n = -1;
        if (waitReadable(udp.fd(), 2000)) {
            n = recv(udp.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        }
        if (n > 0) {
            if (auto info = portInfoFromDiscoveryReply(buffer, size_t(n))) {
                // emplace keeps the first answer for a MAC, so replies to repeated probes add
                // nothing.
                found.emplace(info->macAddress(), *info);
            }
            // Any datagram with content, even one too short to use, skips the end test below, so
            // the search cannot stop while answers keep coming.
            continue;
        }
        if (watch.elapsedWholeSeconds() > 5) {
            break;
        }
    }
    for (const auto& [mac, info] : found) {
        list.push_back(info);
    }
    return true;
}

std::vector<uint32_t> broadcastAddresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        platform::log(std::string("getifaddrs: ") + std::strerror(errno));
        return {};
    }
    std::vector<uint32_t> result;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // Two interfaces on one network, such as cable and wireless, give the same address;
        // listing it once avoids double probes.
        if (auto address = broadcastAddressOf(*i);
            address && std::find(result.begin(), result.end(), *address) == result.end()) {
            result.push_back(*address);
        }
    }
    freeifaddrs(list);
    return result;
}

} // namespace printerport
