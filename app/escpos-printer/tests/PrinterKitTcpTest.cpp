/*
 * Runs the kit against network printers on loopback addresses. LoopbackPrinter accepts one
 * connection on a thread of its own and stores what arrives, while the test drives the SDK on the
 * headless loop and polls the stored bytes under a lock. Each process derives its addresses from
 * its process id, so tests running side by side can all use the fixed port 9100. Besides delivery,
 * the tests cover an empty address, an address nobody listens on, and a deliberate disconnect.
 */
#include "app/escpos-printer/tests/KitFixture.h"

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using platform::Bytes;

namespace {

// A network printer double listening on port 9100 of a loopback address of this test's own,
// keeping every byte it receives.
class LoopbackPrinter {
public:
    LoopbackPrinter() {
        // Tries further addresses while the port is taken, ending in 2 up to 201. If none is free,
        // listener_ stays -1 and listening() tells the test.
        for (int attempt = 0; attempt < 200 && listener_ < 0; ++attempt) {
            address_ = addressFor(attempt);
            listener_ = listenOn(address_);
        }
        if (listener_ >= 0) {
            thread_ = std::thread([this] { serve(); });
        }
    }
    ~LoopbackPrinter() {
        ::shutdown(listener_, SHUT_RDWR);
        ::shutdown(client_.load(), SHUT_RDWR);
        ::close(listener_);
        if (thread_.joinable()) {
            thread_.join();
        }
        // Closed only after the join, when serve() no longer reads from it.
        if (client_ >= 0) {
            ::close(client_);
        }
    }
    bool listening() const { return listener_ >= 0; }
    const std::string& address() const { return address_; }
    Bytes received() {
        // serve() appends on its own thread, so the caller gets a copy made under the lock.
        std::lock_guard lock(mutex_);
        return received_;
    }

    // A loopback address of this process: 127.<pid high>.<pid low>.<n>.
    static std::string addressFor(int n) {
        unsigned pid = static_cast<unsigned>(getpid());
        return "127." + std::to_string((pid >> 8) & 0xFF) + "." + std::to_string(pid & 0xFF) + "." +
               std::to_string(2 + n);
    }

private:
    static int listenOn(const std::string& address) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Allows binding again while closed connections of an earlier test still linger on the
        // port.
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(PrinterSDK::kPrinterPort);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        // An address already in use fails here; -1 sends the constructor on to the next one.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // The connection stays open until the destructor has joined this thread, so the
    // destructor's shutdown never reaches a descriptor number already reused elsewhere.
    void serve() {
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        // Atomic, as the destructor reads it from another thread to shut the connection down.
        client_ = client;
        uint8_t buffer[512];
        // Ends when the peer closes, when the destructor shuts the socket down, or on an error.
        for (ssize_t n; (n = ::recv(client, buffer, sizeof buffer, 0)) > 0;) {
            std::lock_guard lock(mutex_);
            received_.insert(received_.end(), buffer, buffer + n);
        }
    }

    std::string address_;
    int listener_ = -1;
    std::atomic<int> client_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    Bytes received_;
};

using PrinterKitTcp = KitFixture;

TEST_F(PrinterKitTcp, ConnectIPDeliversThePrintBytesToPort9100) {
    LoopbackPrinter printer;
    ASSERT_TRUE(printer.listening());
    ASSERT_TRUE(sdk->connectIP(printer.address()));
    // Printed without waiting for the connection, so the bytes must be kept until it is open and
    // then sent in order.
    sdk->printText("TCP");
    sdk->cutPaper();
    // The text with its line feed and paper feed, then the cut command, compared as one stream
    // because TCP keeps no write boundaries.
    Bytes expected = platform::bytesFromHex("54 43 50 0A 1B 4A 28 1D 56 42 5A");
    ASSERT_TRUE(loop.runUntil([&] { return printer.received() == expected; }));
    ASSERT_TRUE(loop.runUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(posted, std::vector<std::string>{PrinterManager::kPrinterConnectedNotification});
    EXPECT_TRUE(consoleHas("connected to the printer at " + printer.address() + ":9100"));
}

TEST_F(PrinterKitTcp, AnEmptyAddressFailsAtOnceAndLaterPrintsStayOffBluetooth) {
    // Connects a working Bluetooth printer first, to show that later prints do not fall back to
    // it.
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    EXPECT_FALSE(sdk->connectIP(""));
    EXPECT_TRUE(consoleHas("cannot connect to the printer at :9100: "));
    // The failed attempt still leaves a socket in place, so the kit goes on treating the network
    // as the chosen way.
    ASSERT_TRUE(sdk->socket());
    sdk->printText("where");
    loop.runPending();
    EXPECT_TRUE(a->writes("2AF1").empty());
    EXPECT_TRUE(consoleHas("text not printed: no printer is connected"));
}

TEST_F(PrinterKitTcp, AnUnreachableAddressEndsInADisconnectionAndPrintsFailVisibly) {
    // Nothing listens on this address of the process's own range.
    EXPECT_TRUE(sdk->connectIP(LoopbackPrinter::addressFor(240)));
    // The true above says only that the attempt has begun; its failure arrives later as a
    // notification. The address ends in 242, outside the 2 to 201 that LoopbackPrinter tries.
    ASSERT_TRUE(loop.runUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(posted, std::vector<std::string>{PrinterManager::kPrinterDisconnectedNotification});
    EXPECT_TRUE(consoleHas("the network printer disconnected"));
    sdk->printText("nobody");
    EXPECT_TRUE(consoleHas("text not printed: no printer is connected"));
}

TEST_F(PrinterKitTcp, DisconnectDropsTheSocketAndPostsOnce) {
    LoopbackPrinter printer;
    ASSERT_TRUE(sdk->connectIP(printer.address()));
    ASSERT_TRUE(loop.runUntil([&] { return !posted.empty(); }));
    sdk->disconnect();
    loop.runPending();
    EXPECT_FALSE(sdk->socket());
    // Exactly one disconnected notification: dropping the socket must not report the same loss a
    // second time.
    EXPECT_EQ(posted, (std::vector<std::string>{PrinterManager::kPrinterConnectedNotification,
                                                PrinterManager::kPrinterDisconnectedNotification}));
}

} // namespace
