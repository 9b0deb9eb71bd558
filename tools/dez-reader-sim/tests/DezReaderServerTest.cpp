/*
 * Drives the simulated reader over real loopback TCP, with a plain client in the payment host's
 * place. Each test starts a server on a free port, sends frames built from hex and checks what the
 * client gets back and what the server counts. The server works alongside the test, so steps that
 * depend on its having accepted or read something wait with waitUntil() first. The client cuts its
 * input with the host's own frame cutter, so pieces on the wire make no difference to it.
 */
#include "tools/dez-reader-sim/DezReaderServer.h"

#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"
#include "printer-port/Socket.h"
#include "tools/dez-reader-sim/DezReader.h"

#include <gtest/gtest.h>

#include <array>

using namespace dezsim;
using platform::Bytes;
using platform::bytesFromHex;
using platform::hexString;

namespace {

// An upper bound, not a pause: a wait ends as soon as its condition holds, so the full ten seconds
// pass only when something has gone wrong.
constexpr std::chrono::milliseconds kPatience(10000);
// Start byte 02, length 00 03, number 01, payload 01 01 CC, two check bytes and end byte 03.
const char* const kDeviceInformationRequest = "02 00 03 01 01 01 CC 84 A7 03";

// A plain TCP client in the host's place.
class Client {
public:
    explicit Client(uint16_t port)
        : socket_(printerport::connectTcp(
              printerport::endpoint(*printerport::parseIPv4("127.0.0.1"), port), 5000)) {}

    bool connected() const { return socket_.valid(); }
    void send(const Bytes& bytes) {
        // A fatal assertion leaves only send(); the calling test runs on, marked as failed. A
        // short write fails too, since nothing here sends the rest.
        ASSERT_EQ(printerport::sendSome(socket_.fd(), bytes.data(), bytes.size()),
                  ssize_t(bytes.size()));
    }
    // The next `count` frames; fewer when the link closes or stays silent too long.
    std::vector<Bytes> frames(size_t count) {
        std::vector<Bytes> frames;
        while (frames.size() < count) {
            if (auto frame = cutter_.takeFrame()) {
                frames.push_back(frame->data().value_or(Bytes{}));
                continue;
            }
            if (!readSome()) {
                break;
            }
        }
        return frames;
    }
    // True once the reader has closed the link.
    bool closedByPeer() {
        while (readSome()) {
        }
        return closed_;
    }
    void close() { socket_.reset(); }

private:
    // Waits for input and hands one read to the cutter; false on silence, error and close alike.
    // closed_ tells them apart: a read of 0 bytes is the peer's orderly close, a negative result
    // an error.
    bool readSome() {
        if (!printerport::waitReadable(socket_.fd(), int(kPatience.count()))) {
            return false;
        }
        std::array<uint8_t, 512> buffer;
        ssize_t n = printerport::receiveSome(socket_.fd(), buffer.data(), int64_t(buffer.size()));
        closed_ = n == 0;
        if (n > 0) {
            cutter_.append(buffer.data(), size_t(n));
        }
        return n > 0;
    }

    printerport::Socket socket_;
    payment::KLVFrameCutter cutter_;
    bool closed_ = false;
};

class DezReaderServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto port = server.start(0);
        ASSERT_TRUE(port.ok());
        ASSERT_NE(*port, 0);
    }

    // Declared before the server, which is built on it, so it is also destroyed after it.
    DezReader reader;
    DezReaderServer server{reader};
};

} // namespace

TEST_F(DezReaderServerTest, AnswersOverLoopbackOnThePortItReports) {
    Client client(server.port());
    ASSERT_TRUE(client.connected());
    client.send(bytesFromHex(kDeviceInformationRequest));
    auto frames = client.frames(2);
    ASSERT_EQ(frames.size(), 2u);
    auto ack = payment::KLVFramedCommand::commandWithFramedData(frames[0], 1);
    ASSERT_TRUE(ack->isValid());
    EXPECT_EQ(ack->command()->sequenceNumber(), 1);
    EXPECT_EQ(hexString(ack->command()->payloadData()->payloadData()), "80 01 00 00");
    auto answer = payment::KLVFramedCommand::commandWithFramedData(frames[1], 1);
    ASSERT_TRUE(answer->isValid());
    EXPECT_EQ(hexString(answer->command()->payloadData()->payloadData()), "01 01 00 00 CC 01 55");
    EXPECT_EQ(server.counters().connections, 1);
}

TEST_F(DezReaderServerTest, ServesTheNextLinkWhenThePeerCloses) {
    Client first(server.port());
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(server.waitUntil([&] { return server.connected(); }, kPatience));
    // Half a frame is left behind; the next link must not inherit it.
    first.send(bytesFromHex("02 00 03 01"));
    // Four received bytes show that the half frame was read before the first link goes.
    ASSERT_TRUE(server.waitUntil([&] { return server.counters().bytesReceived == 4; }, kPatience));
    // Connects while the first link is still open, so this client has to be served once that link
    // ends.
    Client second(server.port());
    first.close();
    ASSERT_TRUE(second.connected());
    second.send(bytesFromHex(kDeviceInformationRequest));
    EXPECT_EQ(second.frames(2).size(), 2u);
    EXPECT_EQ(server.counters().connections, 2);
    EXPECT_EQ(server.counters().closedByPeer, 1);
    ASSERT_EQ(reader.commands().size(), 1u);
}

TEST_F(DezReaderServerTest, DropsTheLinkFromTheReadersSide) {
    Client client(server.port());
    ASSERT_TRUE(server.waitUntil([&] { return server.connected(); }, kPatience));
    server.dropConnection();
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_TRUE(server.waitUntil([&] { return server.counters().closedByReader == 1; }, kPatience));
}

TEST_F(DezReaderServerTest, SendsUnsolicitedMessagesAndHeldAnswersInPieces) {
    DezReaderKnobs knobs;
    knobs.holdAnswers = true;
    knobs.pieceSize = 3;
    reader.setKnobs(knobs);
    Client client(server.port());
    ASSERT_TRUE(server.waitUntil([&] { return server.connected(); }, kPatience));
    client.send(bytesFromHex(kDeviceInformationRequest));
    // The acknowledgement shows that the command was taken, which fixes the order on the wire:
    // acknowledgement, unsolicited message, answer.
    ASSERT_EQ(client.frames(1).size(), 1u);
    server.sendUnsolicited(9);
    auto unsolicited = client.frames(1);
    ASSERT_EQ(unsolicited.size(), 1u);
    // Strips the 4 bytes before the payload (start, two of length, number) and the 3 after it (two
    // check bytes, end).
    EXPECT_EQ(hexString(Bytes(unsolicited[0].begin() + 4, unsolicited[0].end() - 3)), "81 01 09");
    server.releaseHeldAnswers();
    ASSERT_EQ(client.frames(1).size(), 1u);
    // Acknowledgement 11 bytes, unsolicited message 10, answer 14: in pieces of three.
    EXPECT_TRUE(server.waitUntil([&] { return server.counters().writes == 4 + 4 + 5; }, kPatience));
}
