/*
 * Wraps POSIX sockets for IPv4 printer connections: ownership of a descriptor, address conversion,
 * connecting with a time limit, options, polling, transfer and an orderly close. Functions that
 * take a bare descriptor leave its ownership with the caller. Failures come back as false, an
 * empty value or -1, not as exceptions.
 */
#include "printer-port/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace printerport {

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without this test, assigning a socket to itself would close its own descriptor.
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int Socket::release() {
    int fd = fd_;
    // After this the caller owns the descriptor and must close it.
    fd_ = -1;
    return fd;
}

void Socket::reset() {
    if (fd_ >= 0) {
        ::close(fd_);
        // -1 marks the socket as empty, so a second reset closes nothing.
        fd_ = -1;
    }
}

std::optional<in_addr> parseIPv4(const std::string& text) {
    in_addr address{};
    // inet_pton returns 1 only for a valid dotted address; 0 means malformed text.
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    return address;
}

sockaddr_in endpoint(in_addr address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port is converted to network byte order here; the address is already in it.
    a.sin_port = htons(port);
    a.sin_addr = address;
    return a;
}

std::string addressText(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

bool connectSocket(int fd, const sockaddr_in& address, uint32_t timeoutMillis) {
    int flags = fcntl(fd, F_GETFL);
    // Non-blocking mode makes connect return at once, so that poll can apply the time limit. The
    // saved flags are put back only after success.
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) {
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // A socket also becomes writable when the connection attempt fails, so SO_ERROR must be
        // read to learn the outcome.
        if (poll(&p, 1, int(timeoutMillis)) != 1 ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            return false;
        }
    }
    return fcntl(fd, F_SETFL, flags) == 0;
}

Socket connectTcp(const sockaddr_in& address, uint32_t timeoutMillis) {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.valid() || !connectSocket(s.fd(), address, timeoutMillis)) {
        return Socket();
    }
    return s;
}

Socket udpSocket() {
    return Socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
}

bool setIoTimeouts(int fd, uint32_t millis) {
    timeval t{};
    t.tv_sec = millis / 1000;
    // The remainder is given in microseconds: 2500 ms becomes 2 s and 500000 µs. A value of 0
    // turns the time limit off.
    t.tv_usec = (millis % 1000) * 1000;
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t) == 0;
}

bool setFlag(int fd, int level, int option, int value) {
    return setsockopt(fd, level, option, &value, sizeof value) == 0;
}

bool setPrinterConnectionOptions(int fd, bool nagle, bool keepAlive, uint32_t timeoutMillis) {
    // Options are set in turn and the first failure ends the chain. With `nagle` true, TCP_NODELAY
    // is left as it is.
    return (nagle || setFlag(fd, IPPROTO_TCP, TCP_NODELAY, 1)) &&
           setIoTimeouts(fd, timeoutMillis) &&
           (!keepAlive || setFlag(fd, SOL_SOCKET, SO_KEEPALIVE, 1));
}

bool waitReadable(int fd, int timeoutMillis) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        // A signal restarts the wait with the full timeout. A result of 1 can also mean hang-up or
        // error, so the next read may give no data.
        n = poll(&p, 1, timeoutMillis);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

bool peerHasHungUp(int fd) {
    // POLLRDHUP has to be asked for, while POLLHUP and POLLERR are reported anyway. The zero
    // timeout makes this a check that doesn't block.
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool reconnectIfPeerHungUp(const Socket& socket, const std::function<void()>& close,
                           const std::function<bool()>& connect, bool replyPending) {
    // A pending reply keeps the connection open, since its data may still be readable after the
    // peer has stopped sending. `close` must leave the socket invalid, or the last line won't
    // reconnect.
    if (socket.valid() && !replyPending && peerHasHungUp(socket.fd())) {
        close();
    }
    return socket.valid() || connect();
}

ssize_t sendSome(int fd, const uint8_t* bytes, size_t length) {
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE. Fewer bytes than asked may be sent, so the caller must check the count.
        n = ::send(fd, bytes, length, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t receiveSome(int fd, uint8_t* bytes, int64_t length) {
    // Converted to size_t, a negative length would become a huge one.
    if (length < 0) {
        errno = EINVAL;
        return -1;
    }
    ssize_t n;
    do {
        n = ::recv(fd, bytes, size_t(length), 0);
    } while (n < 0 && errno == EINTR);
    return n;
}

// Ends sending first, then reads and discards what the peer still sends until it closes, fails or
// stays silent for 2 seconds. Closing with unread data can make TCP reset the connection and lose
// bytes that were just sent.
void gracefulClose(Socket& socket, int pauseMillis) {
    if (!socket.valid()) {
        return;
    }
    setIoTimeouts(socket.fd(), 2000);
    ::shutdown(socket.fd(), SHUT_WR);
    uint8_t discard[100];
    while (waitReadable(socket.fd(), 2000) && receiveSome(socket.fd(), discard, 100) > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
    }
    ::shutdown(socket.fd(), SHUT_RDWR);
    socket.reset();
}

} // namespace printerport
