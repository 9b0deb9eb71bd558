/*
 * Runs KLVCommandManager over the Bluetooth transport against a simulated reader of each kind. A
 * command goes from the command manager, which finds the transport through the registry, to the
 * KLVBluetoothManager and over the radio to the simulated reader; the answer returns the same way
 * and ends in a callback on the main queue. One test follows a complete exchange, the other loses
 * the link during a command. The fixture adds the command manager's queue to those settle()
 * drains, so a send can be checked as soon as it returns.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "tools/dez-reader-sim/tests/BluetoothFixture.h"

namespace dezsim::test {
namespace {

using namespace payment;

// What a command's callback heard; calls has to end at 1, whether the command succeeds or fails.
struct Answer {
    int calls = 0;
    std::shared_ptr<KLVCommand> response;
    std::optional<platform::Error> error;
};

// The link layer on the Bluetooth LE transport against the simulated reader of each kind.
class BluetoothLinkTest : public BluetoothFixture,
                          public ::testing::WithParamInterface<DezBleKind> {
protected:
    void SetUp() override {
        // The base comes first, as it creates the manager that the registration below captures.
        BluetoothFixture::SetUp();
        // Held weakly, so the registry doesn't keep the manager alive; once it is gone the lookup
        // gives null.
        registry->registerTransport(KLVTransportTypeBluetooth,
                                    [weak = std::weak_ptr(manager)] { return weak.lock(); });
        commandManager = KLVCommandManager::create(registry, statistics);
        commandManager->setTransportType(KLVTransportTypeBluetooth);
        // Without this, settle() could find the main queue idle while a command is still under way
        // on the reader queue.
        extraQueues.push_back(&commandManager->readerQueue());
    }
    void TearDown() override {
        // Ends the command side while its transport still works; the base then stops the manager
        // and drains the queues, this one's included.
        commandManager->resetCommandManager();
        BluetoothFixture::TearDown();
    }

    std::shared_ptr<Answer> send(std::shared_ptr<KLVCommandPayload> payload) {
        // Shared with the callback, so a late call still finds it after the test has let go.
        auto answer = std::make_shared<Answer>();
        commandManager->sendCommandWithPayload(std::move(payload), 5,
                                               [answer](const auto& response, const auto& error) {
                                                   EXPECT_TRUE(platform::mainQueue().isCurrent());
                                                   ++answer->calls;
                                                   answer->response = response;
                                                   answer->error = error;
                                               });
        // Virtual time isn't moved, so the answer or the failure has to come from the exchange
        // itself and not from a time-out.
        settle();
        return answer;
    }

    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::shared_ptr<KLVCommandManager> commandManager;
};

TEST_P(BluetoothLinkTest, TheDeviceInformationExchangeRunsThroughTheTransport) {
    auto& sim = addReader({.identifier = "reader", .kind = GetParam()});
    ASSERT_TRUE(connectTo(sim));
    std::vector<uint8_t> tags;
    // Asks for the 15 tags from 0xC1 to 0xCF in one command.
    for (uint8_t tag = 0xC1; tag <= 0xCF; ++tag) {
        tags.push_back(tag);
    }
    auto answer = send(KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(tags));
    ASSERT_EQ(answer->calls, 1);
    ASSERT_FALSE(answer->error) << answer->error->code;
    // Gives null when the answer carries another kind of payload, which the next check turns into
    // a failure.
    auto info = std::dynamic_pointer_cast<KLVCommandPayloadResponseGetDeviceInfo>(
        answer->response->payloadData());
    ASSERT_TRUE(info);
    // The test configures only identifier and kind, so these are values the simulated reader has
    // by default.
    EXPECT_EQ(info->serialNumber(), "0521004217");
    EXPECT_EQ(info->batteryState(), 85u);
    // One command with number 1: the exchange took a single command, and numbering starts at 1 for
    // a new command manager.
    ASSERT_EQ(sim.reader().commands().size(), 1u);
    EXPECT_EQ(sim.reader().commands()[0].sequenceNumber, 1);
}

TEST_P(BluetoothLinkTest, ALinkLostDuringACommandFailsIt) {
    auto& sim = addReader({.identifier = "reader", .kind = GetParam()});
    ASSERT_TRUE(connectTo(sim));
    // Set after connecting, so that the writes of the pairing are already past and the drop hits
    // the command.
    sim.dropAfterWrites(1);
    auto answer = send(KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(
        {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE}));
    ASSERT_EQ(answer->calls, 1);
    ASSERT_TRUE(answer->error);
    // The command layer reports the loss as a link reset, while a bare send on the transport gives
    // KLVReaderErrorTransportFailure.
    EXPECT_EQ(answer->error->code, KLVReaderErrorLinkReset);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BluetoothLinkTest,
                         ::testing::Values(DezBleKind::Base, DezBleKind::CSR, DezBleKind::Lite,
                                           DezBleKind::Air));

} // namespace
} // namespace dezsim::test
