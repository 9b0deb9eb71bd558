#pragma once

#include "platform/foundation/Result.h"
#include "printer-port/Socket.h"
#include "tools/dez-reader-sim/Transmission.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dezsim {

class DezReader;

struct ServerCounters {
    int connections = 0;
    int closedByPeer = 0;
    int closedByReader = 0;
    size_t bytesReceived = 0;
    size_t bytesSent = 0;
    // Writes: each piece of a split frame counts once.
    int writes = 0;
};

// The reader on a TCP port of the loopback (or a chosen) address, as the socket transport
// reaches it. One link at a time: a second client waits in the backlog until the first is gone.
// Everything the reader produces goes out in order; a transmission with a delay holds back
// those behind it.
class DezReaderServer {
public:
    explicit DezReaderServer(DezReader& reader);
    ~DezReaderServer();
    DezReaderServer(const DezReaderServer&) = delete;
    DezReaderServer& operator=(const DezReaderServer&) = delete;

    // Port 0 picks a free one; the result is the port listened on.
    platform::Result<uint16_t> start(uint16_t port = 0, const std::string& address = "127.0.0.1");
    void stop();
    uint16_t port() const { return port_; }

    // What the reader says of its own accord; dropped when no link is up.
    void sendUnsolicited(uint8_t messageID);
    void sendFrame(const platform::Bytes& payload, uint8_t sequenceNumber);
    void releaseHeldAnswers();
    void transmit(std::vector<Transmission> transmissions);
    // Closes the link from the reader's side, as a reader that is switched off.
    void dropConnection();

    ServerCounters counters() const;
    bool connected() const;
    // Waits (real time) until `done` holds; it is checked whenever the link or the reader's
    // record changes.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    struct Pending {
        platform::Bytes bytes;
        std::chrono::steady_clock::time_point due;
    };
    void run();
    void acceptLink();
    void readLink();
    void writeDue();
    void closeLink(bool byPeer);
    int pollTimeout() const;
    void queue(std::vector<Transmission> transmissions);
    void wake();
    void changed();

    DezReader& reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t generation_ = 0;
    ServerCounters counters_;
    std::deque<Pending> outbox_;
    printerport::Socket listener_;
    printerport::Socket link_;
    bool dropRequested_ = false;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::thread thread_;
    bool stopping_ = false;
};

} // namespace dezsim
