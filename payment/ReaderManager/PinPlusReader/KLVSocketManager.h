#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerManager.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace payment {

// The DEZ+ link over a TCP connection. A thread of its own reads whatever arrives and hands it
// to the delegate; the end of the connection is reported once, as error 19 "socket.read".
class KLVSocketManager final : public KLVPhysicalLayerManager {
public:
    // Descriptor 0 is a valid socket when the process runs without standard input.
    static constexpr int kClosed = -1;
    static constexpr const char* kReadErrorDomain = "socket.read";
    static constexpr const char* kWriteErrorDomain = "socket.write";

    static std::shared_ptr<KLVSocketManager> sharedManager();

    KLVSocketManager() = default;
    ~KLVSocketManager() override;
    KLVSocketManager(const KLVSocketManager&) = delete;
    KLVSocketManager& operator=(const KLVSocketManager&) = delete;

    // Connects to a dotted IPv4 address; an open connection is closed first. False (with a log
    // line) when the address does not parse, no socket opens or the connection is refused.
    bool connectToIP(const std::string& ip, uint16_t port);
    int sockfd() const;

    // The whole frame in one write; a short or failed write is error 19 "socket.write".
    void sendData(const platform::Bytes& frame) override;
    // Closes the connection and ends the reading thread.
    void reset() override;

private:
    void readLoop(int fd);
    // Reported only when the end was not asked for by reset, and only once per connection.
    void reportReadEnd();

    mutable std::mutex mutex_;
    int sockfd_ = kClosed;
    bool closing_ = false;
    std::thread reader_;
    // The descriptor of a connection reset from its own reading thread, closed once that
    // thread has been joined.
    int endedFd_ = kClosed;
};

} // namespace payment
