#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace printerport {

// An owned socket descriptor.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { reset(); }
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset();

private:
    int fd_ = -1;
};

std::optional<in_addr> parseIPv4(const std::string& text);
sockaddr_in endpoint(in_addr address, uint16_t port);
std::string addressText(in_addr address);

// A TCP connection made with a non-blocking connect that waits at most `timeoutMillis` to
// complete; the socket is blocking again when it is returned. Invalid when it cannot be made.
Socket connectTcp(const sockaddr_in& address, uint32_t timeoutMillis);
// The same for a socket that already exists (bound to a chosen local port, for example).
bool connectSocket(int fd, const sockaddr_in& address, uint32_t timeoutMillis);
Socket udpSocket();

// Sends and receive wait at most this long (SO_SNDTIMEO, SO_RCVTIMEO).
bool setIoTimeouts(int fd, uint32_t millis);
bool setFlag(int fd, int level, int option, int value);
// A printer's data connection: Nagle's algorithm off unless asked for, sends and receives bounded
// by the time-out, keep-alive probes when asked for.
bool setPrinterConnectionOptions(int fd, bool nagle, bool keepAlive, uint32_t timeoutMillis);

// Whether bytes (or the peer's close) can be read within the wait; 0 ms does not wait.
bool waitReadable(int fd, int timeoutMillis);
// Whether the peer has closed the connection or it broke, without waiting or reading.
bool peerHasHungUp(int fd);

// The one rule of every TCP transport before it writes: when the peer has hung up, the
// connection is closed and made again, because a printer that dropped it would silently swallow
// the next send. A connection whose reply is still unread (`replyPending`) is kept so that the
// reply is not lost. False when there is no connection and none can be made.
bool reconnectIfPeerHungUp(const Socket& socket, const std::function<void()>& close,
                           const std::function<bool()>& connect, bool replyPending = false);

// One send; a closed peer gives an error, never a signal. -1 on error.
ssize_t sendSome(int fd, const uint8_t* bytes, size_t length);
// One receive of up to `length` bytes. A negative length is refused (-1), never widened.
ssize_t receiveSome(int fd, uint8_t* bytes, int64_t length);

// Half-closes, reads what the printer still sends (pausing `pauseMillis` between reads, each
// read waiting at most 2 s) and closes.
void gracefulClose(Socket& socket, int pauseMillis);

} // namespace printerport
