/*
 * Runs the blocking steps of a TCP connection as jobs on one serial worker and passes their
 * outcomes to the delegate's queue. Callers and worker share a State behind a mutex: a phase, a
 * descriptor and an attempt number. Connect, write and read jobs carry the number that was current
 * when they were asked for; disconnect() or a failure raises it, so jobs left over from an ended
 * connection stop instead of touching the next one. Jobs run in the order asked, which is why
 * writeData() may be called right after connectToHost().
 */
#include "platform/net/TcpSocket.h"

#include "platform/dispatch/SerialQueue.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
Error socketError(TcpSocket::ErrorCode code, const std::string& what) {
    return Error(TcpSocket::kErrorDomain, code, what);
}

Error systemError(TcpSocket::ErrorCode code, const std::string& what, int err) {
    return socketError(code, what + ": " + std::strerror(err));
}

// Milliseconds for poll(): -1 waits without limit.
int pollTimeout(std::optional<Duration> timeout) {
    if (!timeout) {
        return -1;
    }
    // The cast drops fractions: 1.5 seconds gives 1500, while anything under a millisecond gives
    // 0, which makes poll() look once without waiting.
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(*timeout).count());
}

// Waits until the descriptor is ready for `events`; 0 when ready, else an errno value.
int waitFor(int fd, short events, std::optional<Duration> timeout) {
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, pollTimeout(timeout));
    if (n < 0) {
        return errno;
    }
    // poll() returns 0 when the time ran out; callers get ETIMEDOUT so that they can tell it from
    // other errors. A hang-up or socket error also counts as ready and comes out in the call that
    // follows.
    return n == 0 ? ETIMEDOUT : 0;
}
// Connects the non-blocking descriptor; 0 once connected, else an errno value.
int connectWithin(int fd, const addrinfo& address, Duration timeout) {
    int err = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
    // A non-blocking connect normally answers EINPROGRESS; anything else, success included, is
    // already the final result.
    if (err != EINPROGRESS) {
        return err;
    }
    err = waitFor(fd, POLLOUT, timeout);
    socklen_t length = sizeof(int);
    int soError = 0;
    // Writable means that the attempt has finished, not that it succeeded. SO_ERROR holds the real
    // result, for instance ECONNREFUSED from a closed port.
    if (err == 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0) {
        err = soError;
    }
    return err;
}
} // namespace

// Held through a shared_ptr so that the closing job of disconnect() can use it without the socket
// object. The attempt number goes up on every start, disconnect and failure, so a number that is
// over does not become current again.
struct TcpSocket::State {
    enum class Phase { Idle, Connecting, Connected };
    std::mutex mutex;
    Phase phase = Phase::Idle;
    int fd = -1;
    uint64_t attempt = 0;

    // The descriptor of the current attempt, or -1 once that attempt is over.
    int current(uint64_t a) {
        std::lock_guard lock(mutex);
        return a == attempt ? fd : -1;
    }
    // Ends the current connection; true when one was open or under way.
    bool end() {
        std::lock_guard lock(mutex);
        bool active = phase != Phase::Idle;
        phase = Phase::Idle;
        // From here on current() answers -1 to the jobs of the old attempt and fail() ignores
        // them, so the worker does not report a second disconnection.
        ++attempt;
        if (fd >= 0) {
            // Wakes a worker that waits on it; the worker closes it.
            ::shutdown(fd, SHUT_RDWR);
        }
        return active;
    }
};

std::shared_ptr<TcpSocket> TcpSocket::create(std::weak_ptr<TcpSocketDelegate> delegate,
                                             Queue& delegateQueue) {
    return std::shared_ptr<TcpSocket>(new TcpSocket(std::move(delegate), delegateQueue));
}

TcpSocket::TcpSocket(std::weak_ptr<TcpSocketDelegate> delegate, Queue& delegateQueue)
    : delegate_(std::move(delegate)), delegateQueue_(delegateQueue),
      state_(std::make_shared<State>()), worker_(std::make_unique<SerialQueue>("tcp.socket")) {}

TcpSocket::~TcpSocket() {
    // Jobs use a bare this, so the order matters: end() wakes a waiting job, the worker goes next
    // while the other members still exist, and the descriptor is closed last, without the lock.
    state_->end();
    worker_.reset();
    if (state_->fd >= 0) {
        ::close(state_->fd);
    }
}

template <typename Event> void TcpSocket::tell(Event event) {
    // The event holds weak references: it is dropped if the socket or the delegate is gone by the
    // time it runs, and both are kept alive while it does.
    delegateQueue_.async([self = weak_from_this(), delegate = delegate_, event] {
        auto s = self.lock();
        auto d = delegate.lock();
        if (s && d) {
            event(*d, *s);
        }
    });
}

bool TcpSocket::isConnected() const {
    std::lock_guard lock(state_->mutex);
    return state_->phase == State::Phase::Connected;
}

Result<void> TcpSocket::connectToHost(const std::string& host, uint16_t port, Duration timeout) {
    if (host.empty()) {
        return socketError(BadParameter, "Invalid host parameter (nil or \"\").");
    }
    uint64_t attempt = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->phase != State::Phase::Idle) {
            return socketError(AlreadyConnected,
                               "Attempting to connect while connected or accepting connections.");
        }
        // Set here and not in the worker, so that a second call made straight away is already
        // refused.
        state_->phase = State::Phase::Connecting;
        attempt = ++state_->attempt;
    }
    worker_->async(
        [this, host, port, timeout, attempt] { runConnect(host, port, timeout, attempt); });
    return {};
}

void TcpSocket::runConnect(const std::string& host, uint16_t port, Duration timeout,
                           uint64_t attempt) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Name resolution is not interrupted by disconnect(). The changed attempt number is noticed
    // afterwards, by fail() here or by tryAddress() below.
    if (int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
        fail(attempt, socketError(ConnectFailed, std::string("Unknown host: ") + gai_strerror(rc)));
        return;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    int lastError = ECONNREFUSED;
    // Addresses are tried in turn, each with the full time-out: three silent addresses at 10
    // seconds take about 30. A failure moves on to the next one, and the last error is the one
    // reported.
    for (addrinfo* a = found; a; a = a->ai_next) {
        switch (tryAddress(*a, timeout, attempt, lastError)) {
        case Outcome::Connected:
            tell([host, port](TcpSocketDelegate& d, TcpSocket& s) {
                d.socketDidConnectToHost(s, host, port);
            });
            return;
        case Outcome::Withdrawn:
            return;
        case Outcome::Failed:
            break;
        }
    }
    fail(attempt, lastError == ETIMEDOUT
                      ? socketError(TimedOut, "Attempt to connect to host timed out")
                      : systemError(ConnectFailed, "Connection failed", lastError));
}

TcpSocket::Outcome TcpSocket::tryAddress(const addrinfo& address, Duration timeout,
                                         uint64_t attempt, int& error) {
    int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return Outcome::Failed;
    }
    {
        // Registered before waiting, so that disconnect() can wake the wait.
        std::lock_guard lock(state_->mutex);
        if (state_->attempt != attempt) {
            ::close(fd);
            return Outcome::Withdrawn;
        }
        state_->fd = fd;
    }
    error = connectWithin(fd, address, timeout);
    std::unique_lock lock(state_->mutex);
    // disconnect() may have come during the wait, so the number is compared again under the lock;
    // a withdrawn attempt stays withdrawn even if the connection was made.
    Outcome outcome = state_->attempt != attempt ? Outcome::Withdrawn
                      : error == 0               ? Outcome::Connected
                                                 : Outcome::Failed;
    if (outcome == Outcome::Connected) {
        state_->phase = State::Phase::Connected;
        return outcome;
    }
    // Taken out of State before closing, since the system may hand the same descriptor number to
    // something else and end() would then shut that down.
    state_->fd = -1;
    lock.unlock();
    ::close(fd);
    return outcome;
}

// Ends an attempt from the worker and reports why, or reports an orderly end when there is no
// error. Does nothing if the attempt is already over, so a connection that disconnect() ended is
// not reported twice.
void TcpSocket::fail(uint64_t attempt, std::optional<Error> error) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->attempt != attempt) {
            return;
        }
        state_->phase = State::Phase::Idle;
        ++state_->attempt;
        if (state_->fd >= 0) {
            ::close(state_->fd);
            state_->fd = -1;
        }
    }
    tell([error](TcpSocketDelegate& d, TcpSocket& s) { d.socketDidDisconnect(s, error); });
}

void TcpSocket::writeData(const Bytes& data, std::optional<Duration> timeout, long tag) {
    uint64_t attempt = 0;
    {
        std::lock_guard lock(state_->mutex);
        attempt = state_->attempt;
    }
    worker_->async([this, data, timeout, tag, attempt] {
        size_t sent = 0;
        // send() may take just part of the data, so the loop goes on from what was sent. The
        // time-out applies to each wait for buffer space, not to the whole write.
        while (sent < data.size()) {
            int fd = state_->current(attempt);
            if (fd < 0) {
                return;
            }
            // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
            // SIGPIPE, which ends the process by default.
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            int err = n < 0 ? errno : EPIPE;
            if (err == EAGAIN || err == EWOULDBLOCK) {
                err = waitFor(fd, POLLOUT, timeout);
            }
            if (err != 0) {
                fail(attempt, err == ETIMEDOUT ? socketError(TimedOut, "Write operation timed out")
                                               : systemError(WriteFailed, "Write failed", err));
                return;
            }
        }
        tell([tag](TcpSocketDelegate& d, TcpSocket& s) { d.socketDidWriteDataWithTag(s, tag); });
    });
}

void TcpSocket::readData(Duration timeout, long tag) {
    uint64_t attempt = 0;
    {
        std::lock_guard lock(state_->mutex);
        attempt = state_->attempt;
    }
    worker_->async([this, timeout, tag, attempt] {
        int fd = state_->current(attempt);
        if (fd < 0) {
            return;
        }
        if (int err = waitFor(fd, POLLIN, timeout); err != 0) {
            fail(attempt, err == ETIMEDOUT ? socketError(TimedOut, "Read operation timed out")
                                           : systemError(ReadFailed, "Read failed", err));
            return;
        }
        // One read delivers at most 4096 bytes; whatever is left stays in the socket for the next
        // readData().
        Bytes buffer(4096);
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            // The peer closing is an orderly end, reported without an error.
            fail(attempt, n == 0 ? std::nullopt
                                 : std::optional(systemError(ReadFailed, "Read failed", errno)));
            return;
        }
        buffer.resize(static_cast<size_t>(n));
        tell([buffer, tag](TcpSocketDelegate& d, TcpSocket& s) {
            d.socketDidReadData(s, buffer, tag);
        });
    });
}

void TcpSocket::disconnect() {
    if (!state_->end()) {
        return;
    }
    // Closed on the worker, so that a job still waiting on the descriptor has finished with it
    // first. If tryAddress() or fail() closed it already, the job finds -1.
    worker_->async([state = state_] {
        std::lock_guard lock(state->mutex);
        if (state->fd >= 0) {
            ::close(state->fd);
            state->fd = -1;
        }
    });
    tell([](TcpSocketDelegate& d, TcpSocket& s) { d.socketDidDisconnect(s, std::nullopt); });
}

} // namespace platform
