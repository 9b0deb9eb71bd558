/*
 * Runs KLVSocketManager against a TCP peer on the loopback address. Incoming bytes and read errors
 * reach the delegate from the socket's own reading thread; ReportLog collects them under a lock
 * and wakes the waiting test. Tests that expect such a report therefore wait for a count before
 * they look, and reset() ends the connection and joins the thread.
 */
#include "payment/ReaderManager/PinPlusReader/KLVSocketManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/tests/LoopbackReaderPeer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace payment;
using namespace payment::test;
using platform::Bytes;

namespace {

// Takes the transport's reports the way the link does, from the socket's own thread.
class ReportLog final : public KLVPhysicalLayerDelegate {
public:
    void didReceiveData(const Bytes& data) override {
        std::lock_guard lock(mutex_);
        // TCP may split one write or join two, so the bytes are strung together and the number of
        // calls is not recorded.
        received_.insert(received_.end(), data.begin(), data.end());
        changed_.notify_all();
    }
    void didReceiveError(const platform::Error& error) override {
        std::lock_guard lock(mutex_);
        errors_.push_back(error);
        changed_.notify_all();
    }
    void didFinishSending() override {}
    void managerDidWakeReader(KLVPhysicalLayerManager&, bool) override {}
    std::shared_ptr<platform::Bundle>
    bundleContainingReaderResourcesForManager(KLVPhysicalLayerManager&) override {
        return nullptr;
    }

    bool waitForBytes(size_t count) {
        // The condition is tested under the lock before sleeping, so reports that came in earlier
        // still count. The limit of ten seconds keeps a missing report from hanging the run.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return received_.size() >= count; });
    }
    bool waitForErrors(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return errors_.size() >= count; });
    }
    Bytes received() {
        std::lock_guard lock(mutex_);
        // Returns a copy, since the reading thread may append again as soon as the lock is
        // released.
        return received_;
    }
    std::vector<platform::Error> errors() {
        std::lock_guard lock(mutex_);
        return errors_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Bytes received_;
    std::vector<platform::Error> errors_;
};

class KLVSocketManagerTest : public ::testing::Test {
protected:
    // The delegate is in place before a connection opens, so no early report is lost.
    void SetUp() override { socket->setDelegate(log); }

    void connect() {
        ASSERT_TRUE(socket->connectToIP("127.0.0.1", peer.port()));
        // Connecting before accepting works on one thread, because the system completes a
        // connection to a listening port on its own and queues it for accept().
        ASSERT_TRUE(peer.accept());
    }

    std::shared_ptr<ReportLog> log = std::make_shared<ReportLog>();
    LoopbackReaderPeer peer;
    // Declared last and so destroyed first: the fixture lets go of the socket while the peer and
    // the log still exist.
    std::shared_ptr<KLVSocketManager> socket = std::make_shared<KLVSocketManager>();
};

} // namespace

TEST_F(KLVSocketManagerTest, CarriesBytesBothWays) {
    EXPECT_EQ(socket->sockfd(), KLVSocketManager::kClosed);
    connect();
    EXPECT_NE(socket->sockfd(), KLVSocketManager::kClosed);
    Bytes frame = platform::bytesFromHex("02 00 03 01 01 01 CC 84 A7 03");
    socket->sendData(frame);
    EXPECT_EQ(peer.readFrame(), frame);

    // These four bytes are only the start of an 11-byte frame. They are reported all the same,
    // since the transport does not wait for frame boundaries.
    peer.write({0x02, 0x00});
    peer.write({0x04, 0x05});
    ASSERT_TRUE(log->waitForBytes(4));
    EXPECT_EQ(log->received(), (Bytes{0x02, 0x00, 0x04, 0x05}));
    EXPECT_TRUE(log->errors().empty());
}

TEST_F(KLVSocketManagerTest, PeerClosingGivesExactlyOneReadError) {
    connect();
    peer.close();
    ASSERT_TRUE(log->waitForErrors(1));
    // Joining the reading thread settles whether it reported anything more.
    socket->reset();
    auto errors = log->errors();
    ASSERT_EQ(errors.size(), 1u);
    // Read and write failures share one code, and the domain tells them apart.
    EXPECT_TRUE(errors[0].is(KLVSocketManager::kReadErrorDomain, KLVReaderErrorTransportFailure));
    EXPECT_EQ(socket->sockfd(), KLVSocketManager::kClosed);
}

TEST_F(KLVSocketManagerTest, ResetEndsTheConnectionWithoutAnError) {
    connect();
    socket->reset();
    EXPECT_EQ(socket->sockfd(), KLVSocketManager::kClosed);
    EXPECT_FALSE(peer.readFrame()) << "the reader sees the connection end";
    EXPECT_TRUE(log->errors().empty());
}

TEST_F(KLVSocketManagerTest, SendingWithoutAConnectionIsAWriteError) {
    socket->sendData({0x02});
    // No waiting is needed here: the error has been reported by the time sendData() returns.
    auto errors = log->errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].is(KLVSocketManager::kWriteErrorDomain, KLVReaderErrorTransportFailure));
}

TEST_F(KLVSocketManagerTest, RefusesAnAddressThatDoesNotParseOrAnswer) {
    // An address must be numeric: 300 is too large for an octet, and a host name is refused.
    EXPECT_FALSE(socket->connectToIP("127.0.0.300", peer.port()));
    EXPECT_FALSE(socket->connectToIP("reader.local", peer.port()));

    // A port that is bound but not listening refuses the connection.
    int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so bind() picks a free one and getsockname() reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length);
    EXPECT_FALSE(socket->connectToIP("127.0.0.1", ntohs(address.sin_port)));
    ::close(bound);

    EXPECT_EQ(socket->sockfd(), KLVSocketManager::kClosed);
    // Failed attempts show in the return value alone; the delegate hears nothing of them.
    EXPECT_TRUE(log->errors().empty());
}

TEST_F(KLVSocketManagerTest, DescriptorZeroIsAnOpenConnection) {
    // Without standard input the connection gets descriptor 0.
    int savedInput = ::dup(0);
    ::close(0);
    // A new descriptor takes the lowest free number, and the client socket is opened before the
    // peer accepts, so it gets 0. Code that took 0 for closed would fail from here on.
    connect();
    EXPECT_EQ(socket->sockfd(), 0);
    // A whole plain frame with an empty payload, 7 bytes long.
    socket->sendData({0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x03});
    EXPECT_TRUE(peer.readFrame());
    peer.write({0x42});
    EXPECT_TRUE(log->waitForBytes(1));
    // The reset has to come before standard input is put back, because dup2() onto 0 would
    // otherwise replace the open connection.
    socket->reset();
    ::dup2(savedInput, 0);
    ::close(savedInput);
    EXPECT_TRUE(log->errors().empty());
}
