/*
 * Drives a KLVCommandManager link over KLVTestManager, a transport that replays a list of delayed
 * frames after a send. A test sets the script, selects the transport type, sends a command and
 * moves the virtual clock to just before and then onto the expected moment. The remaining tests
 * select a type that yields no transport, or look into the shared registry.
 */
#include "payment/ReaderManager/PinPlusReader/KLVTestManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVBluetoothClassicManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVSocketManager.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkFixture.h"

#include <gtest/gtest.h>

using namespace payment;
using namespace payment::test;

namespace {

// The link on the scripted transport, or on none.
class KLVTestManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry gets a weak reference, so its entry does not keep the scripted transport
        // alive.
        registry->registerTransport(KLVTransportTypeTest,
                                    [weak = std::weak_ptr(scripted)] { return weak.lock(); });
        registry->registerTransport(KLVTransportTypeBluetoothClassic,
                                    [] { return KLVBluetoothClassicManager::sharedManager(); });
    }

    std::shared_ptr<Answer> send() {
        // Shared with the callback, so the answer can still be filled in after send() has
        // returned.
        auto answer = std::make_shared<Answer>();
        link->sendCommandWithPayload(
            KLVCommandPayload::payloadDataWithCommandID(1, 1, {0xCC}, KLVDirectionRequest), 5,
            recordInto(answer));
        return answer;
    }

    void advance(double seconds) { test::advance(loop, *link, platform::seconds(seconds)); }

    platform::HeadlessLoop loop;
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::shared_ptr<KLVTestManager> scripted = KLVTestManager::create();
    std::shared_ptr<KLVCommandManager> link = KLVCommandManager::create(registry, statistics);
};

} // namespace

TEST_F(KLVTestManagerTest, OneSendReplaysTheWholeScriptAndTheNextStartsAgain) {
    std::vector<uint8_t> heard;
    link->setUnsolicitedMessageCallback([&](uint8_t id) { heard.push_back(id); });
    scripted->setResponses({{0.25, readerFrame(9, {0x80, 0x00})}, {0.5, unsolicitedFrame(0x31)}});
    link->setTransportType(KLVTransportTypeTest);

    auto first = send();
    advance(0.24);
    EXPECT_FALSE(first->done);
    advance(0.01);
    ASSERT_TRUE(first->done);
    EXPECT_FALSE(first->error);
    // The second delay counts from the first entry and not from the send, so the message is due at
    // 0.25 + 0.5 = 0.75 s. The clock stands at 0.74 after this step and at 0.75 after the next.
    advance(0.49);
    EXPECT_TRUE(heard.empty());
    advance(0.01);
    EXPECT_EQ(heard, std::vector<uint8_t>{0x31});
    // The index is one past the last entry once the script has been played; the next send takes it
    // back to the start.
    EXPECT_EQ(scripted->responseIndex(), 2u);

    auto second = send();
    advance(0.25);
    EXPECT_TRUE(second->done) << "the replay began again with the first entry";
    EXPECT_EQ(scripted->responseIndex(), 1u);
}

TEST_F(KLVTestManagerTest, AckTimeoutFollowsTheScriptedTransportsTimePerByte) {
    scripted->setResponses({});
    link->setTransportType(KLVTransportTypeTest);
    auto answer = send();
    // The command body has 6 bytes, a header word, a number and 01 01 CC, so one wait lasts 6 *
    // 0.005 + 1.5 = 1.53 s. Starting from the float 0.005f keeps its rounding in the expected
    // time.
    const double ackTimeout = 6 * static_cast<double>(0.005f) + 1.5;
    // Nothing answers, so three waits pass before the command fails, at 3 * 1.53 = 4.59 s.
    advance(3 * ackTimeout - 0.001);
    EXPECT_FALSE(answer->done);
    advance(0.001);
    ASSERT_TRUE(answer->done);
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 35));
}

TEST_F(KLVTestManagerTest, WithoutATransportCommandsTimeOutAfterAFlatAckTimeout) {
    // This type is registered, but the link gets no transport from it. Sending must still end in a
    // timeout and not leave the caller waiting.
    link->setTransportType(KLVTransportTypeBluetoothClassic);
    EXPECT_FALSE(link->managerForTransportType()) << "the accessory transport has no body";
    auto answer = send();
    // With no transport to give a time per byte, one wait is a flat 1.5 s and the three of them
    // end at 4.5 s.
    advance(4.499);
    EXPECT_FALSE(answer->done);
    advance(0.001);
    ASSERT_TRUE(answer->done);
    EXPECT_TRUE(answer->error->is(kKLVReaderDomainIdentifier, 35));
    // The first send is not counted, so three attempts make two resends.
    EXPECT_EQ(statistics->currentEvent()->figures().resend, 2u);
}

TEST(KLVTransportRegistryTest, SharedRegistryServesTheBuiltInTransports) {
    auto& registry = KLVTransportRegistry::shared();
    // The registry hands out the same shared objects that the managers return themselves, not new
    // ones.
    EXPECT_EQ(registry.transportFor(KLVTransportTypeSocket), KLVSocketManager::sharedManager());
    EXPECT_EQ(registry.transportFor(KLVTransportTypeTest), KLVTestManager::sharedManager());
    for (int64_t type : {0, 1, 2, 3, 5, 7}) {
        EXPECT_FALSE(registry.transportFor(type)) << type;
    }
    // Looking up the socket transport must not open a connection.
    EXPECT_EQ(KLVSocketManager::sharedManager()->sockfd(), KLVSocketManager::kClosed);
}
