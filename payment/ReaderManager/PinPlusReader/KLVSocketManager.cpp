/*
 * Runs the reader link over a TCP socket, with a blocking read loop on its own thread and writes
 * on the caller's thread. The mutex guards the descriptor, the closing flag and the thread handle,
 * and is released before the delegate is called, so the delegate may call back into this object. A
 * connection ends either through reset() or through a failed or finished read, and the closing
 * flag decides which of the two is reported.
 */
#include "payment/ReaderManager/PinPlusReader/KLVSocketManager.h"

#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "platform/foundation/Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace payment {

namespace {

constexpr size_t kReadSize = 4096;

// Keeps the code and description of a transport failure and changes only the domain, which tells
// reading from writing.
platform::Error socketError(const char* domain) {
    platform::Error error = readerError(KLVReaderErrorTransportFailure);
    error.domain = domain;
    return error;
}

} // namespace

std::shared_ptr<KLVSocketManager> KLVSocketManager::sharedManager() {
    static auto* manager = new std::shared_ptr<KLVSocketManager>(new KLVSocketManager());
    return *manager;
}

// Destroying a std::thread that is still joinable ends the process, so the reader has to be joined
// first.
KLVSocketManager::~KLVSocketManager() {
    reset();
}

int KLVSocketManager::sockfd() const {
    std::lock_guard lock(mutex_);
    return sockfd_;
}

bool KLVSocketManager::connectToIP(const std::string& ip, uint16_t port) {
    reset();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) {
        platform::log("KLVSocketManager: can't parse IP address " + ip);
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        platform::log("KLVSocketManager: ERROR opening socket");
        return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        platform::log("KLVSocketManager: ERROR connecting");
        ::close(fd);
        return false;
    }
    std::lock_guard lock(mutex_);
    sockfd_ = fd;
    closing_ = false;
    // Started with the lock held: a read that ends at once must wait in reportReadEnd() until the
    // descriptor, flag and thread handle are all set. The loop gets its own copy of the
    // descriptor, so it never looks at sockfd_.
    reader_ = std::thread([this, fd] { readLoop(fd); });
    return true;
}

void KLVSocketManager::readLoop(int fd) {
    uint8_t buffer[kReadSize];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // 0 means the peer closed the connection, a negative count that the read failed; both end
        // the loop.
        if (count <= 0) {
            reportReadEnd();
            return;
        }
        // TCP keeps no message borders, so one call may carry part of a frame or several frames.
        if (auto receiver = delegate()) {
            receiver->didReceiveData(platform::Bytes(buffer, buffer + count));
        }
    }
}

void KLVSocketManager::reportReadEnd() {
    {
        std::lock_guard lock(mutex_);
        // Set either by reset() or by an earlier report. Testing and setting it under one lock
        // keeps the report to one.
        if (closing_) {
            return;
        }
        closing_ = true;
    }
    if (auto receiver = delegate()) {
        receiver->didReceiveError(socketError(kReadErrorDomain));
    }
}

void KLVSocketManager::sendData(const platform::Bytes& frame) {
    ssize_t written = -1;
    {
        std::lock_guard lock(mutex_);
        if (sockfd_ != kClosed) {
            // Sending under the lock keeps reset() from closing the descriptor halfway.
            // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE.
            written = ::send(sockfd_, frame.data(), frame.size(), MSG_NOSIGNAL);
        }
    }
    // With no connection open, written is still -1, so that case is reported as a write error too.
    if (written < 0 || static_cast<size_t>(written) < frame.size()) {
        if (auto receiver = delegate()) {
            receiver->didReceiveError(socketError(kWriteErrorDomain));
        }
    }
}

void KLVSocketManager::reset() {
    int fd;
    int ended;
    std::thread reader;
    {
        std::lock_guard lock(mutex_);
        fd = sockfd_;
        sockfd_ = kClosed;
        closing_ = true;
        // Woken out of its read, the reading thread ends by itself; the descriptor stays ours
        // until it has, so that its last read cannot reach a connection opened meanwhile.
        if (fd != kClosed) {
            ::shutdown(fd, SHUT_RDWR);
        }
        // A thread cannot join itself. The descriptor is parked for a later reset() from another
        // thread, which joins and then closes it.
        if (reader_.get_id() == std::this_thread::get_id()) {
            endedFd_ = fd;
            return;
        }
        // Moved out so that the join happens without the mutex, which the reading thread may need
        // in reportReadEnd() before it can finish.
        reader = std::move(reader_);
        ended = std::exchange(endedFd_, kClosed);
    }
    if (reader.joinable()) {
        reader.join();
    }
    for (int open : {fd, ended}) {
        if (open != kClosed) {
            ::close(open);
        }
    }
}

} // namespace payment
