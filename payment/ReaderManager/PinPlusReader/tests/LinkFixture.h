#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVSocketManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkTime.h"
#include "payment/ReaderManager/PinPlusReader/tests/LoopbackReaderPeer.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace payment::test {

// What a command's completion heard.
struct Answer {
    bool done = false;
    int calls = 0;
    std::shared_ptr<KLVCommand> response;
    std::optional<platform::Error> error;
};

// A command completion that records what it heard in `answer`.
inline auto recordInto(std::shared_ptr<Answer> answer) {
    return [answer](const std::shared_ptr<KLVCommand>& response,
                    const std::optional<platform::Error>& error) {
        ++answer->calls;
        answer->done = true;
        answer->response = response;
        answer->error = error;
    };
}

// Frames as the reader sends them.
inline platform::Bytes readerFrame(uint8_t sequenceNumber, const platform::Bytes& payload) {
    platform::Bytes body(3 + payload.size());
    body[0] = static_cast<uint8_t>(payload.size() >> 8);
    body[1] = static_cast<uint8_t>(payload.size() & 0xFF);
    body[2] = sequenceNumber;
    std::copy(payload.begin(), payload.end(), body.begin() + 3);
    return *KLVFramedCommand::commandWithDataIncludingHeader(
                KLVCommand::commandWithData(body, KLVDirectionResponse))
                ->framedData();
}
inline platform::Bytes ackFrame(uint8_t sequenceNumber) {
    return readerFrame(sequenceNumber, {0x80, 0x01, 0x00, 0x00});
}
inline platform::Bytes nackFrame(uint8_t sequenceNumber) {
    return readerFrame(sequenceNumber, {0x80, 0x01, 0xFF, 0xF8});
}
inline platform::Bytes deviceInfoReply(uint8_t sequenceNumber) {
    return readerFrame(sequenceNumber, {0x01, 0x01, 0x00, 0x00, 0xCC, 0x01, 0x4B});
}
inline platform::Bytes unsolicitedFrame(uint8_t messageId) {
    return readerFrame(0, {0x81, 0x01, messageId});
}
// The negative acknowledgement the host sends.
inline platform::Bytes hostNackFrame(uint8_t sequenceNumber) {
    return *KLVFramedCommand::commandWithDataIncludingHeader(
                KLVCommand::nackCommandWithSequenceNumber(sequenceNumber))
                ->framedData();
}
// The same frame with one CRC bit flipped.
inline platform::Bytes corrupted(platform::Bytes frame) {
    frame[frame.size() - 2] ^= 0x01;
    return frame;
}

// The link layer on the socket transport, connected over loopback TCP to a reader the test
// plays, with the main queue on virtual time.
class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registry.registerTransport(KLVTransportTypeSocket,
                                   [weak = std::weak_ptr(socket)] { return weak.lock(); });
        link = KLVCommandManager::create(registry, statistics);
        link->setTransportType(KLVTransportTypeSocket);
        ASSERT_TRUE(socket->connectToIP("127.0.0.1", peer.port()));
        ASSERT_TRUE(peer.accept());
    }

    // The device-information request for battery state: a 6-byte general header.
    static std::shared_ptr<KLVCommandPayload> batteryRequest() {
        return KLVCommandPayload::payloadDataWithCommandID(1, 1, {0xCC}, KLVDirectionRequest);
    }

    std::shared_ptr<Answer> send(std::shared_ptr<KLVCommandPayload> payload, double timeout = 5) {
        auto answer = std::make_shared<Answer>();
        link->sendCommandWithPayload(
            std::move(payload), timeout,
            [record = recordInto(answer)](const auto& response, const auto& error) {
                EXPECT_TRUE(platform::mainQueue().isCurrent());
                record(response, error);
            });
        return answer;
    }

    bool waitFor(const std::shared_ptr<Answer>& answer) {
        return loop.runUntil([&] { return answer->done; });
    }

    void settle() { test::settle(*link); }
    void advance(double seconds) { test::advance(loop, *link, platform::seconds(seconds)); }

    // The sequence number of the next frame the link sends, with the frame checked whole.
    std::optional<platform::Bytes> sentFrame() {
        auto frame = peer.readFrame();
        if (frame) {
            EXPECT_TRUE(
                KLVFramedCommand::commandWithFramedData(*frame, KLVDirectionRequest)->isValid());
        }
        return frame;
    }

    platform::HeadlessLoop loop;
    // Owned by shared pointers, so that the link shares them and never outlives them.
    std::shared_ptr<KLVTransportRegistry> registryOwner = std::make_shared<KLVTransportRegistry>();
    KLVTransportRegistry& registry = *registryOwner;
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statisticsOwner =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    KLVPinPlusReaderQualityIndicatorManager& statistics = *statisticsOwner;
    LoopbackReaderPeer peer;
    std::shared_ptr<KLVSocketManager> socket = std::make_shared<KLVSocketManager>();
    std::shared_ptr<KLVCommandManager> link;
};

} // namespace payment::test
