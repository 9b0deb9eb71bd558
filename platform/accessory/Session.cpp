/*
 * Moves bytes between the host and an accessory over one descriptor, using poll for the waiting so
 * that reads and writes return at once. Both streams borrow the session's descriptor and its
 * accessory, and mark that accessory disconnected when an error or end of stream shows that the
 * device is gone. The session owns the descriptor, and its destructor ends the streams' use of it.
 */
#include "platform/accessory/Session.h"

#include "platform/accessory/Accessory.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform::accessory {

namespace {

bool ready(int fd, short events, Duration limit) {
    pollfd p{fd, events, 0};
    int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
    int n;
    do {
        n = poll(&p, 1, millis);
    } while (n < 0 && errno == EINTR);
    // Hang-up and error count as ready too, so a caller goes on to read or write and learns the
    // real outcome there.
    return n == 1 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

bool isSocket(int fd) {
    struct stat s {};
    return fstat(fd, &s) == 0 && S_ISSOCK(s.st_mode);
}

bool hungUp(int error) {
    return error == EPIPE || error == ECONNRESET || error == ENOTCONN || error == ENODEV ||
           error == EIO;
}

} // namespace

bool InputStream::hasBytesAvailable() const {
    return ready(fd_, POLLIN, Duration::zero());
}

bool InputStream::waitForBytes(Duration limit) const {
    return ready(fd_, POLLIN, limit);
}

bool InputStream::waitForHangUp(Duration limit) {
    if (!ready(fd_, POLLRDHUP, limit)) {
        return false;
    }
    accessory_.setConnected(false);
    return true;
}

ssize_t InputStream::read(uint8_t* bytes, size_t length) {
    // Polling first gives a later 0 from read a clear meaning: the descriptor was ready yet had no
    // bytes, so the stream has ended.
    if (!hasBytesAvailable()) {
        return 0;
    }
    ssize_t n;
    do {
        n = ::read(fd_, bytes, length);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        return n;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return 0;
    }
    // Readable with nothing to read: the device hung up.
    if (n == 0 || hungUp(errno)) {
        accessory_.setConnected(false);
    }
    return -1;
}

bool OutputStream::hasSpaceAvailable() const {
    return ready(fd_, POLLOUT, Duration::zero());
}

bool OutputStream::waitForSpace(Duration limit) const {
    return ready(fd_, POLLOUT, limit);
}

ssize_t OutputStream::write(const uint8_t* bytes, size_t length) {
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a process-wide
        // SIGPIPE. send works on sockets alone, so other devices, such as a printer node, go
        // through write.
        n = isSocket(fd_) ? ::send(fd_, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT)
                          : ::write(fd_, bytes, length);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
        return n;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return 0;
    }
    if (hungUp(errno)) {
        accessory_.setConnected(false);
    }
    return -1;
}

Session::Session(std::shared_ptr<Accessory> accessory, std::string protocol, int fd)
    : accessory_(std::move(accessory)), protocol_(std::move(protocol)), fd_(fd),
      input_(fd, *accessory_), output_(fd, *accessory_) {}

Session::~Session() {
    ::close(fd_);
    // The protocol is released after the close, so the next session cannot start while this
    // descriptor is still open.
    accessory_->release(protocol_);
}

} // namespace platform::accessory
