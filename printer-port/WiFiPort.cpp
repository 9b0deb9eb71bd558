/*
 * Carries print data over a TCP connection and fetches status by UDP datagrams, both on port 9100.
 * Connecting takes two steps: the local TCP port is bound and announced to the printer by UDP, and
 * only after a reply naming this host and port is the connection made. Reads, writes and status
 * requests first pass through requireSocket, which can repeat that whole procedure. A failed
 * transfer closes the socket, so that the next operation starts with a new connection.
 */
#include "printer-port/WiFiPort.h"

#include "printer-port/FirmwareInfo.h"
#include "printer-port/PrinterCommands.h"
#include "printer-port/StatusDecoding.h"
#include "printer-port/Stopwatch.h"

#include <ifaddrs.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace printerport {

namespace {

constexpr uint16_t wifiUdpPort = 9100;
constexpr size_t replySize = 512;

// The local port goes in bytes 9 and 10, high byte first: 50000 becomes 0xC3 0x50.
platform::Bytes connectionRequest(uint16_t localPort) {
    return {0x00,
            0x00,
            0x30,
            0x00,
            0x23,
            0x8C,
            0x00,
            0x05,
            0x31,
            uint8_t(localPort >> 8),
            uint8_t(localPort),
            0x00,
            0x0A};
}

// Shares its first eight bytes with the connection request; byte 8 is 0x30 here and 0x31 there.
const platform::Bytes statusRequest{0x00, 0x00, 0x30, 0x00, 0x23, 0x8C, 0x00,
                                    0x05, 0x30, 0x00, 0x00, 0x00, 0x00};

// Reads bytes 8 to 11, so the caller must have checked the length first, as reserveConnection
// does.
std::string replyAddress(const uint8_t* reply) {
    return std::to_string(reply[8]) + "." + std::to_string(reply[9]) + "." +
           std::to_string(reply[10]) + "." + std::to_string(reply[11]);
}

void raise(const char* reason) {
    throw PortException(reason);
}

// The result of sendto is not needed: a lost request shows up as no reply within 100 ms, and the
// callers' loops send it again.
ssize_t exchangeUdp(int fd, const sockaddr_in& target, const platform::Bytes& request,
                    uint8_t* reply) {
    sendto(fd, request.data(), request.size(), MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (!waitReadable(fd, 100)) {
        return -1;
    }
    // A socket reported readable can still have nothing to deliver, for instance after a bad
    // checksum; MSG_DONTWAIT keeps recv from blocking then.
    return recv(fd, reply, replySize, MSG_DONTWAIT);
}

} // namespace

bool isOwnAddress(const std::string& replyAddress, const std::vector<std::string>& localAddresses) {
    return std::find(localAddresses.begin(), localAddresses.end(), replyAddress) !=
           localAddresses.end();
}

std::vector<std::string> localIPv4Addresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return addresses;
    }
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // getifaddrs gives a null address for an interface that has none.
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
            addresses.push_back(addressText(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr));
        }
    }
    freeifaddrs(list);
    return addresses;
}

// The status starts at byte 14 and may have 9 to 63 bytes, which allows replies of 23 to 77 bytes.
// The minimum is tested first so that the subtraction cannot wrap.
bool isWiFiStatusReply(const uint8_t* bytes, size_t length) {
    return length >= 23 && length - 14 <= 63 && isStatusBlockHeader(bytes + 14, length - 14);
}

// Gives 300 to 599 ms, so that several clients retrying at once do not stay in step. Each thread
// has its own generator and needs no lock.
int wifiRetryPauseMillis() {
    static thread_local std::mt19937 random{std::random_device{}()};
    return 300 + int(random() % 300);
}

std::shared_ptr<SMPort> WiFiPort::init(const std::string& ipAddress, uint32_t timeoutMillis,
                                       bool doNagle, bool doKeepAlive) {
    std::shared_ptr<WiFiPort> port(new WiFiPort());
    port->m_ioTimeoutMillis = int32_t(timeoutMillis);
    port->m_endCheckedBlockTimeoutMillis = timeoutMillis;
    port->m_ipAddress = ipAddress;
    port->m_doNagel = doNagle;
    port->m_doKeepAlive = doKeepAlive;
    // The settings must be in place by now, because getSocket uses the address, the time-out and
    // the connection options.
    if (!port->getSocket()) {
        return nullptr;
    }
    return port;
}

WiFiPort::~WiFiPort() {
    gracefulClose();
}

void WiFiPort::gracefulClose() {
    printerport::gracefulClose(m_primarySocket, 0);
}

bool WiFiPort::getSocket() {
    auto address = parseIPv4(m_ipAddress);
    m_primarySocket = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || !m_primarySocket.valid()) {
        m_primarySocket.reset();
        return false;
    }
    sockaddr_in local = endpoint(in_addr{htonl(INADDR_ANY)}, 0);
    socklen_t size = sizeof local;
    // Binding to port 0 lets the system choose a free port and getsockname reads it back. The
    // number is needed before connecting, since the reservation request names it.
    if (bind(m_primarySocket.fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(m_primarySocket.fd(), reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
        !reserveConnection(ntohs(local.sin_port))) {
        gracefulClose();
        return false;
    }
    m_address = endpoint(*address, wifiUdpPort);
    if (!connectData()) {
        gracefulClose();
        return false;
    }
    return true;
}

bool WiFiPort::reserveConnection(uint16_t localPort) {
    Socket udp = udpSocket();
    std::vector<std::string> own = localIPv4Addresses();
    if (!udp.valid() || own.empty()) {
        return false;
    }
    // The address can be dereferenced unchecked because getSocket has already parsed the same
    // text.
    sockaddr_in target = endpoint(*parseIPv4(m_ipAddress), wifiUdpPort);
    platform::Bytes request = connectionRequest(localPort);
    uint8_t reply[replySize];
    Stopwatch watch;
    for (;;) {
        ssize_t n = exchangeUdp(udp.fd(), target, request, reply);
        // A reply naming another host or port belongs to someone else's request, and the loop asks
        // again. The length test also rejects the -1 of a silent exchange before any byte is read.
        if (n >= 23 && isOwnAddress(replyAddress(reply), own) &&
            (uint16_t(reply[12] << 8 | reply[13])) == localPort) {
            // A status sent along with the reply is kept if it can be decoded; without one the
            // reservation still holds.
            if (size_t(n) - 14 <= 63) {
                OnyxPrinterStatus_2 decoded;
                setRawStatus(decoded, reply + 14, size_t(n) - 14);
                if (BuildParsedStatus(decoded)) {
                    m_status = decoded;
                }
            }
            return true;
        }
        // Tested after the exchange, so even a time-out below one second, which divides to 0,
        // allows one attempt.
        if (watch.exceeded(m_ioTimeoutMillis / 1000)) {
            return false;
        }
        pauseMillis(wifiRetryPauseMillis());
    }
}

bool WiFiPort::connectData() {
    int fd = m_primarySocket.fd();
    return connectSocket(fd, m_address, uint32_t(m_ioTimeoutMillis)) &&
           setPrinterConnectionOptions(fd, m_doNagel, m_doKeepAlive, uint32_t(m_ioTimeoutMillis));
}

// Reconnecting goes through getSocket, so a new local port is bound and reserved each time.
void WiFiPort::requireSocket(const char* reason) {
    if (!reconnectIfPeerHungUp(
            m_primarySocket, [this] { gracefulClose(); }, [this] { return getSocket(); })) {
        raise(reason);
    }
}

// Sends at most 1024 bytes a call and returns the count taken, which may be smaller than `size`.
// The caller goes on from there: 3000 bytes need at least three calls.
uint32_t WiFiPort::writePort(const platform::Bytes& buffer, uint32_t offset, uint32_t size) {
    requireSocket("Failed to connect to device in writePort.");
    // Adding in size_t keeps two large 32-bit values from wrapping past the check where size_t is
    // wider.
    if (size_t(offset) + size > buffer.size()) {
        raise("Failed to write data in writePort.");
    }
    ssize_t n =
        sendSome(m_primarySocket.fd(), buffer.data() + offset, std::min<uint32_t>(size, 1024));
    if (n < 0) {
        gracefulClose();
        raise("Failed to write data in writePort.");
    }
    return uint32_t(n);
}

uint32_t WiFiPort::readPort(platform::Bytes& buffer, uint32_t offset, uint32_t size) {
    requireSocket("Failed to connect to device in readPort.");
    if (size_t(offset) + size > buffer.size()) {
        raise("Failed to receive data in readPort.");
    }
    // Stays -1 when nothing arrives in time, so silence is handled like a receive error: the
    // connection is closed and the call raises.
    ssize_t n = -1;
    if (waitReadable(m_primarySocket.fd(), m_ioTimeoutMillis)) {
        n = receiveSome(m_primarySocket.fd(), buffer.data() + offset, size);
    }
    if (n < 0) {
        gracefulClose();
        raise("Failed to receive data in readPort.");
    }
    if (n == 0) {
        // The printer closed the connection; the next operation makes it again.
        gracefulClose();
    }
    return uint32_t(n);
}

void WiFiPort::getParsedStatus(StatusRecord status) {
    requireSocket("Failed to connect to device in getParsedStatus.");
    // A socket of its own for each call means that a late reply to an earlier request cannot be
    // taken for this one's.
    Socket udp = udpSocket();
    if (!udp.valid()) {
        raise("Couldn't initialize UDP socket in getParsedStatus.");
    }
    sockaddr_in target = endpoint(*parseIPv4(m_ipAddress), wifiUdpPort);
    uint8_t reply[replySize];
    Stopwatch watch;
    for (;;) {
        ssize_t n = exchangeUdp(udp.fd(), target, statusRequest, reply);
        if (n > 0 && isWiFiStatusReply(reply, size_t(n))) {
            OnyxPrinterStatus_2 decoded;
            setRawStatus(decoded, reply + 14, size_t(n) - 14);
            // A reply that cannot be decoded counts as none. Both m_status and the caller's record
            // change only on success.
            if (BuildParsedStatus(decoded)) {
                m_status = decoded;
                ConvertPrinterStatus(m_status, status);
                return;
            }
        }
        if (watch.exceeded(m_ioTimeoutMillis / 1000)) {
            raise("Couldn't get status via UDP in getParsedStatus because of timeout.");
        }
        pauseMillis(wifiRetryPauseMillis());
    }
}

bool WiFiPort::getOnlineStatus() {
    OnyxPrinterStatus_2 status;
    try {
        getParsedStatus(&status);
    } catch (const PortException&) {
        // A printer whose status cannot be fetched is reported as offline.
        return false;
    }
    return status.offline != 1;
}

} // namespace printerport
