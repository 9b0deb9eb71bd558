#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <memory>
#include <netdb.h>
#include <optional>
#include <string>

namespace platform {

class TcpSocket;

// What a socket reports, on the queue its owner chose. Every operation is optional.
class TcpSocketDelegate {
public:
    virtual ~TcpSocketDelegate() = default;
    virtual void socketDidConnectToHost(TcpSocket&, const std::string& /*host*/,
                                        uint16_t /*port*/) {}
    virtual void socketDidWriteDataWithTag(TcpSocket&, long /*tag*/) {}
    virtual void socketDidReadData(TcpSocket&, const Bytes& /*data*/, long /*tag*/) {}
    // No error: closed on request or by the peer. Otherwise why the connection failed or ended.
    virtual void socketDidDisconnect(TcpSocket&, const std::optional<Error>& /*error*/) {}
};

// An asynchronous TCP client: name resolution, connecting, writing and reading run on a thread
// of the socket; their outcomes reach the delegate in order. Operations return at once.
class TcpSocket : public std::enable_shared_from_this<TcpSocket> {
public:
    static constexpr const char* kErrorDomain = "TcpSocket";
    enum ErrorCode : long {
        BadParameter = 1,
        AlreadyConnected = 2,
        ConnectFailed = 3,
        TimedOut = 4,
        WriteFailed = 5,
        ReadFailed = 6,
    };
    static constexpr Duration kDefaultConnectTimeout = std::chrono::seconds(10);

    static std::shared_ptr<TcpSocket> create(std::weak_ptr<TcpSocketDelegate> delegate,
                                             Queue& delegateQueue);
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // An attempt that cannot start (no host, a connection already open or under way) fails
    // here; the outcome of one that starts arrives through the delegate.
    Result<void> connectToHost(const std::string& host, uint16_t port,
                               Duration timeout = kDefaultConnectTimeout);
    // Written after the connection opens, in the order asked; no time-out when none is given.
    void writeData(const Bytes& data, std::optional<Duration> timeout, long tag);
    // Delivers what arrives within the time-out (at least one byte).
    void readData(Duration timeout, long tag);
    // Closes the connection, or gives up the attempt; queued writes are dropped.
    void disconnect();
    bool isConnected() const;

private:
    struct State;
    TcpSocket(std::weak_ptr<TcpSocketDelegate> delegate, Queue& delegateQueue);
    template <typename Event> void tell(Event event);
    enum class Outcome { Connected, Failed, Withdrawn };
    void runConnect(const std::string& host, uint16_t port, Duration timeout, uint64_t attempt);
    // One resolved address; `error` gets the errno value of a failure.
    Outcome tryAddress(const addrinfo& address, Duration timeout, uint64_t attempt, int& error);
    void fail(uint64_t attempt, std::optional<Error> error);

    std::weak_ptr<TcpSocketDelegate> delegate_;
    Queue& delegateQueue_;
    std::shared_ptr<State> state_;
    std::unique_ptr<Queue> worker_;
};

} // namespace platform
