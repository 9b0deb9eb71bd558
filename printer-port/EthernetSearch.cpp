#include "printer-port/EthernetSearch.h"

#include "platform/foundation/Log.h"
#include "printer-port/PrinterCommands.h"
#include "printer-port/Socket.h"
#include "printer-port/Stopwatch.h"
#include "printer-port/TcpTransport.h"

#include <ifaddrs.h>
#include <sys/socket.h>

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
        int error = errno;
        platform::log(std::string("sendto: ") + std::strerror(error));
        platform::log("errno = " + std::to_string(error));
    }
}

} // namespace

std::optional<PortInfo> portInfoFromDiscoveryReply(const uint8_t* b, size_t length) {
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

bool searchEthernet(std::vector<PortInfo>& list, uint32_t broadcastAddress) {
    Socket udp = udpSocket();
    if (!udp.valid()) {
        platform::log(std::string("socket(): ") + std::strerror(errno));
        return false;
    }
    if (broadcastAddress == 0) {
        platform::log("Failed to get broadcast address");
        return false;
    }
    setFlag(udp.fd(), SOL_SOCKET, SO_BROADCAST, 1);
    sockaddr_in target = endpoint(in_addr{broadcastAddress}, commands::modelProbePort);
    Stopwatch watch;
    int64_t sent = 0;
    std::map<std::string, PortInfo> found;
    uint8_t buffer[1024];
    for (;;) {
        if (watch.elapsedWholeSeconds() / 3 >= sent) {
            sendProbe(udp.fd(), target);
            ++sent;
        }
        ssize_t n = -1;
        if (waitReadable(udp.fd(), 2000)) {
            n = recv(udp.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        }
        if (n > 0) {
            if (auto info = portInfoFromDiscoveryReply(buffer, size_t(n))) {
                found.emplace(info->macAddress(), *info);
            }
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

uint32_t broadcastAddressOfFirstEthernetInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        platform::log(std::string("getifaddrs: ") + std::strerror(errno));
        return 0;
    }
    uint32_t result = 0;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (i->ifa_addr && i->ifa_netmask && i->ifa_addr->sa_family == AF_INET &&
            std::strncmp(i->ifa_name, "en", 2) == 0) {
            uint32_t address = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
            uint32_t mask = reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
            result = address | ~mask;
            break;
        }
    }
    freeifaddrs(list);
    return result;
}

} // namespace printerport
