/*
 * Drives TcpSocket against a real listener on the loopback interface. The socket works on its own
 * thread and reports to a Recorder through the main queue, which moves on when the fixture's loop
 * is run; tests therefore wait for a number of events and then compare the texts recorded. The
 * server side is blocking and runs on the test's thread, so a test calls accept() before it
 * receives or sends.
 */
#include "platform/net/TcpSocket.h"
#include "platform/dispatch/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// One loopback listener on a free port; accepts one client and keeps what it sends.
class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // The port stays 0, so the system picks a free one at bind(); getsockname() below then
        // reads which. The system completes connections for a listening socket by itself, so a
        // client can connect before accept() is called.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 1);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackServer() {
        if (client_ >= 0) {
            ::close(client_);
        }
        ::close(listener_);
    }
    uint16_t port() const { return port_; }
    void accept() { client_ = ::accept(listener_, nullptr, nullptr); }
    // Blocks until at least count bytes have come, as TCP may split them over several reads.
    // Returns fewer when the client closes or the read fails, and may return more if extra bytes
    // are already there.
    Bytes receive(size_t count) {
        Bytes got;
        uint8_t buffer[256];
        while (got.size() < count) {
            ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    void send(const Bytes& data) { ::send(client_, data.data(), data.size(), 0); }
    void closeClient() {
        ::close(client_);
        // Keeps the destructor from closing the same descriptor a second time.
        client_ = -1;
    }

private:
    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
};

// Turns each callback into a short text, so that a test can compare kinds, tags and order in one
// go. Data and error are stored before the text is added, so they are in place once the event is
// counted.
struct Recorder : TcpSocketDelegate {
    std::vector<std::string> events;
    std::optional<Error> lastError;
    Bytes read;
    bool onMainQueue = true;

    void note(std::string e) {
        // One callback off the main queue leaves this false for the rest of the test.
        onMainQueue = onMainQueue && mainQueue().isCurrent();
        events.push_back(std::move(e));
    }
    void socketDidConnectToHost(TcpSocket&, const std::string& host, uint16_t) override {
        note("connected " + host);
    }
    void socketDidWriteDataWithTag(TcpSocket&, long tag) override {
        note("wrote " + std::to_string(tag));
    }
    void socketDidReadData(TcpSocket&, const Bytes& data, long tag) override {
        read.insert(read.end(), data.begin(), data.end());
        note("read " + std::to_string(tag));
    }
    void socketDidDisconnect(TcpSocket&, const std::optional<Error>& error) override {
        lastError = error;
        note(error ? "disconnected with error" : "disconnected");
    }
};

class TcpSocketTest : public ::testing::Test {
protected:
    HeadlessLoop loop;
    // The socket keeps a weak reference to its delegate, so the fixture has to own the recorder or
    // events would be dropped.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<TcpSocket> socket = TcpSocket::create(recorder, mainQueue());

    bool waitForEvents(size_t n) {
        // Accepts more than n events, so tests that care about extra ones compare the whole list
        // or its size.
        return loop.runUntil([&] { return recorder->events.size() >= n; });
    }
};

TEST_F(TcpSocketTest, ConnectsAndDeliversTaggedWritesInOrderOnTheChosenQueue) {
    LoopbackServer server;
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", server.port()).ok());
    // Asked before the connection is known to be open: the write waits behind the connect job on
    // the socket's worker.
    socket->writeData(bytesOf("\x1b@"), std::nullopt, 0);
    socket->writeData(bytesOf("hello"), std::chrono::seconds(5), 7);
    server.accept();
    // Two bytes from the first write and five from the second make 7, and they must arrive in that
    // order.
    EXPECT_EQ(server.receive(7), bytesOf("\x1b@hello"));
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"connected 127.0.0.1", "wrote 0", "wrote 7"}));
    EXPECT_TRUE(recorder->onMainQueue);
    EXPECT_TRUE(socket->isConnected());
}

TEST_F(TcpSocketTest, AnAttemptThatCannotStartFailsAtOnce) {
    auto empty = socket->connectToHost("", 9100);
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(empty.error().is(TcpSocket::kErrorDomain, TcpSocket::BadParameter));

    LoopbackServer server;
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", server.port()).ok());
    // No waiting is needed before this call, because the first one left the idle phase before it
    // returned.
    auto second = socket->connectToHost("127.0.0.1", server.port());
    ASSERT_FALSE(second.ok());
    EXPECT_TRUE(second.error().is(TcpSocket::kErrorDomain, TcpSocket::AlreadyConnected));
}

TEST_F(TcpSocketTest, ARefusedConnectionIsReportedAsADisconnectionWithAnError) {
    uint16_t closedPort = 0;
    {
        // Its destructor closes the listener at the end of the block, which leaves a port number
        // that was just free and that nobody listens on.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", closedPort).ok());
    socket->writeData(bytesOf("lost"), std::nullopt, 1);
    ASSERT_TRUE(waitForEvents(1));
    // Gives a stray event a chance to show up: the write belonged to the failed attempt and must
    // produce neither a success nor a second failure.
    loop.runPending();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"disconnected with error"});
    EXPECT_TRUE(recorder->lastError->is(TcpSocket::kErrorDomain, TcpSocket::ConnectFailed));
    EXPECT_FALSE(socket->isConnected());
}

TEST_F(TcpSocketTest, DisconnectEndsTheConnectionAndAllowsANewOne) {
    LoopbackServer server;
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", server.port()).ok());
    server.accept();
    ASSERT_TRUE(waitForEvents(1));
    socket->disconnect();
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(recorder->events.back(), "disconnected");
    EXPECT_FALSE(recorder->lastError);
    // receive() comes back empty once the connection is closed; if it stayed open, this call would
    // block.
    EXPECT_EQ(server.receive(1), Bytes{}) << "the server sees the close";

    socket->disconnect();
    loop.runPending();
    EXPECT_EQ(recorder->events.size(), 2u) << "a second disconnect reports nothing";
    // Starting again is accepted because disconnect() put the socket back into the idle phase at
    // once.
    EXPECT_TRUE(socket->connectToHost("127.0.0.1", server.port()).ok());
}

TEST_F(TcpSocketTest, ReadsWhatThePeerSendsAndNoticesItsClose) {
    LoopbackServer server;
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", server.port()).ok());
    server.accept();
    server.send(bytesOf("status"));
    socket->readData(std::chrono::seconds(5), 3);
    // The two events are the connection and the read. It does not matter whether the data arrives
    // before or after readData() is called.
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(recorder->events.back(), "read 3");
    EXPECT_EQ(recorder->read, bytesOf("status"));

    server.closeClient();
    // The close is noticed by a read: recv() returns 0, which the socket reports as a
    // disconnection without an error.
    socket->readData(std::chrono::seconds(5), 4);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(recorder->events.back(), "disconnected");
}

} // namespace
