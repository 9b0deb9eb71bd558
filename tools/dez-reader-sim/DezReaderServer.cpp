/*
 * Serves a DezReader over TCP to one client at a time. A single thread in run accepts, reads,
 * writes and closes; other threads only queue transmissions or set flags under mutex_ and wake it
 * through a pipe. Received bytes go to the reader, and its replies wait in outbox_ until they are
 * due. While the thread runs, it alone changes link_, so it may read link_ without the lock, but
 * changes it under the lock for connected and queue.
 */
#include "tools/dez-reader-sim/DezReaderServer.h"

#include "tools/dez-reader-sim/DezReader.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace dezsim {

using Clock = std::chrono::steady_clock;

DezReaderServer::DezReaderServer(DezReader& reader) : reader_(reader) {}

DezReaderServer::~DezReaderServer() {
    stop();
}

platform::Result<uint16_t> DezReaderServer::start(uint16_t port, const std::string& address) {
    auto parsed = printerport::parseIPv4(address);
    if (!parsed) {
        return platform::Error("DezReaderServer", 1, "not an IPv4 address: " + address);
    }
    sockaddr_in where = printerport::endpoint(*parsed, port);
    printerport::Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // SO_REUSEADDR lets a restarted server bind its port while connections of the previous run are
    // still in TIME_WAIT.
    int reuse = 1;
    if (!listener.valid() ||
        ::setsockopt(listener.fd(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(listener.fd(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener.fd(), 4) != 0) {
        return platform::Error("DezReaderServer", errno, std::strerror(errno));
    }
    // With port 0 the system picks a free port; reading the address back gives the number that
    // start returns.
    socklen_t length = sizeof where;
    ::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&where), &length);
    // Non-blocking at both ends: wake cannot hang on a full pipe, and the draining loop in run
    // ends once the pipe is empty.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return platform::Error("DezReaderServer", errno, "no wake pipe");
    }
    listener_ = std::move(listener);
    port_ = ntohs(where.sin_port);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return port_;
}

// The order matters: the flag is set before the wake-up so that the thread sees it, and the
// descriptors are closed only after the join because the thread uses them until it returns. A link
// closed here adds to neither close counter.
void DezReaderServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (thread_.joinable()) {
        thread_.join();
    }
    link_.reset();
    listener_.reset();
    for (int& fd : wake_) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void DezReaderServer::sendUnsolicited(uint8_t messageID) {
    queue(reader_.unsolicited(messageID));
}

void DezReaderServer::sendFrame(const platform::Bytes& payload, uint8_t sequenceNumber) {
    queue(reader_.frame(payload, sequenceNumber));
}

// The reader gives up its held answers here, so without a link they are lost, as queue drops them.
void DezReaderServer::releaseHeldAnswers() {
    queue(reader_.releaseHeld());
}

void DezReaderServer::transmit(std::vector<Transmission> transmissions) {
    queue(std::move(transmissions));
}

// Only leaves a request, because closing the link belongs to the server thread.
void DezReaderServer::dropConnection() {
    {
        std::lock_guard lock(mutex_);
        dropRequested_ = true;
    }
    wake();
}

ServerCounters DezReaderServer::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

bool DezReaderServer::connected() const {
    std::lock_guard lock(mutex_);
    return link_.valid();
}

// Checks `done` at least once, even with a zero timeout, and again only after changed has been
// called. It runs without the lock, so it may call counters or connected, which take it.
bool DezReaderServer::waitUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        uint64_t seen = generation_;
        lock.unlock();
        if (done()) {
            return true;
        }
        lock.lock();
        // A change made while `done` ran is not missed: the generation has moved on.
        if (!changed_.wait_until(lock, deadline, [&] { return generation_ != seen; })) {
            return false;
        }
    }
}

void DezReaderServer::queue(std::vector<Transmission> transmissions) {
    {
        std::lock_guard lock(mutex_);
        // Without a link the transmissions are dropped, so a later client does not receive them.
        if (!link_.valid()) {
            return;
        }
        auto due = Clock::now();
        // A transmission is never due before the one queued ahead of it, which lets writeDue and
        // pollTimeout look at the front alone. Delays add up: 100 ms followed by 0 ms makes both
        // due 100 ms from now, in order.
        if (!outbox_.empty()) {
            due = std::max(due, outbox_.back().due);
        }
        for (Transmission& t : transmissions) {
            due += t.delay;
            outbox_.push_back({std::move(t.bytes), due});
        }
    }
    // Wakes the thread so that poll starts again with a timeout that counts the new entries.
    wake();
}

// The byte's value has no meaning. A failed write is ignored: when the pipe is full, the bytes in
// it already wake the thread.
void DezReaderServer::wake() {
    if (wake_[1] >= 0) {
        uint8_t byte = 1;
        (void)!::write(wake_[1], &byte, 1);
    }
}

void DezReaderServer::changed() {
    std::lock_guard lock(mutex_);
    ++generation_;
    changed_.notify_all();
}

// -1 makes poll wait without limit. Rounding up turns 0.4 ms left into 1, where 0 would make the
// loop spin until the entry is due; an overdue entry gives 0.
int DezReaderServer::pollTimeout() const {
    std::lock_guard lock(mutex_);
    if (outbox_.empty()) {
        return -1;
    }
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(outbox_.front().due - Clock::now());
    return int(std::max<int64_t>(0, wait.count()));
}

void DezReaderServer::run() {
    for (;;) {
        bool drop;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            // The request is used up even when no link is up, so it cannot close a later one.
            drop = dropRequested_;
            dropRequested_ = false;
        }
        if (drop && link_.valid()) {
            closeLink(false);
        }
        writeDue();
        // While a link is up, the listener is not polled: further clients wait in the backlog.
        std::array<pollfd, 2> fds{pollfd{wake_[0], POLLIN, 0},
                                  pollfd{link_.valid() ? link_.fd() : listener_.fd(), POLLIN, 0}};
        // After EINTR both revents are still 0, so the loop simply goes round again.
        if (::poll(fds.data(), fds.size(), pollTimeout()) < 0 && errno != EINTR) {
            return;
        }
        if (fds[0].revents != 0) {
            std::array<uint8_t, 64> drain;
            while (::read(wake_[0], drain.data(), drain.size()) > 0) {
            }
        }
        // Any event counts, including a hang-up or error, which readLink then finds when it reads.
        if (fds[1].revents != 0) {
            if (link_.valid()) {
                readLink();
            } else {
                acceptLink();
            }
        }
    }
}

void DezReaderServer::acceptLink() {
    printerport::Socket link(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!link.valid()) {
        return;
    }
    // Without Nagle's algorithm small pieces go out at once instead of being held back and merged.
    printerport::setFlag(link.fd(), IPPROTO_TCP, TCP_NODELAY, 1);
    reader_.linkClosed();
    {
        std::lock_guard lock(mutex_);
        link_ = std::move(link);
        ++counters_.connections;
    }
    changed();
}

void DezReaderServer::readLink() {
    std::array<uint8_t, 4096> buffer;
    ssize_t n = printerport::receiveSome(link_.fd(), buffer.data(), int64_t(buffer.size()));
    // The end of the stream and a receive error are both counted as closed by the peer.
    if (n <= 0) {
        closeLink(true);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        counters_.bytesReceived += size_t(n);
    }
    queue(reader_.receive(platform::Bytes(buffer.begin(), buffer.begin() + n)));
    changed();
}

void DezReaderServer::writeDue() {
    for (;;) {
        platform::Bytes bytes;
        {
            std::lock_guard lock(mutex_);
            if (outbox_.empty() || outbox_.front().due > Clock::now() || !link_.valid()) {
                return;
            }
            // The entry is taken out under the lock but sent without it, so other threads can
            // queue meanwhile.
            bytes = std::move(outbox_.front().bytes);
            outbox_.pop_front();
        }
        size_t sent = 0;
        // A send may take only part of the bytes. However many sends it needs, one transmission
        // counts as one write, and one that fails midway is not counted.
        while (sent < bytes.size()) {
            ssize_t n = printerport::sendSome(link_.fd(), bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) {
                closeLink(true);
                return;
            }
            sent += size_t(n);
        }
        {
            std::lock_guard lock(mutex_);
            counters_.bytesSent += sent;
            ++counters_.writes;
        }
        changed();
    }
}

// Clearing the outbox keeps replies meant for this client from reaching the next. changed takes
// mutex_ itself, so it is called after the block has released it.
void DezReaderServer::closeLink(bool byPeer) {
    {
        std::lock_guard lock(mutex_);
        link_.reset();
        outbox_.clear();
        ++(byPeer ? counters_.closedByPeer : counters_.closedByReader);
    }
    reader_.linkClosed();
    changed();
}

} // namespace dezsim
