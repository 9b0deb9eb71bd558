#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"
#include "platform/foundation/Bytes.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace payment::test {

// The reader's end of a loopback TCP connection: it accepts the socket transport, reads the
// frames the link sends and writes whatever the test wants the reader to say.
class LoopbackReaderPeer {
public:
    LoopbackReaderPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackReaderPeer() {
        close();
        ::close(listener_);
    }
    LoopbackReaderPeer(const LoopbackReaderPeer&) = delete;
    LoopbackReaderPeer& operator=(const LoopbackReaderPeer&) = delete;

    uint16_t port() const { return port_; }

    bool accept() {
        if (!readable(listener_, kWait)) {
            return false;
        }
        connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return connection_ >= 0;
    }

    // The next whole frame the link sent; none when none came within the (real-time) wait.
    std::optional<platform::Bytes> readFrame(std::chrono::milliseconds wait = kWait) {
        for (;;) {
            if (auto length = KLVFramedCommand::getRequiredTotalCommandLength(buffer_)) {
                if (buffer_.size() >= *length) {
                    platform::Bytes frame(buffer_.begin(), buffer_.begin() + *length);
                    buffer_.erase(buffer_.begin(), buffer_.begin() + *length);
                    return frame;
                }
            }
            if (!readable(connection_, wait)) {
                return std::nullopt;
            }
            uint8_t chunk[4096];
            ssize_t count = ::read(connection_, chunk, sizeof chunk);
            if (count <= 0) {
                return std::nullopt;
            }
            buffer_.insert(buffer_.end(), chunk, chunk + count);
        }
    }

    // True when nothing at all was sent so far beyond what was read: the link writes
    // synchronously, so once its queue is idle, what it sent is already here.
    bool nothingSent() {
        return buffer_.empty() && !readable(connection_, std::chrono::milliseconds(0));
    }

    void write(const platform::Bytes& bytes) {
        (void)!::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void close() {
        if (connection_ >= 0) {
            ::close(connection_);
            connection_ = -1;
        }
    }

private:
    static constexpr std::chrono::milliseconds kWait{10000};

    static bool readable(int fd, std::chrono::milliseconds wait) {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, static_cast<int>(wait.count())) == 1;
    }

    int listener_ = -1;
    int connection_ = -1;
    uint16_t port_ = 0;
    platform::Bytes buffer_;
};

} // namespace payment::test
