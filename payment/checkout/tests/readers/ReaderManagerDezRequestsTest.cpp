#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkFixture.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "tools/dez-reader-sim/DezReader.h"
#include "tools/dez-reader-sim/DezReaderServer.h"

namespace payment {
namespace {

using platform::Bytes;

constexpr std::chrono::milliseconds kPatience(10000);

// The manager of a merchant with a DEZ+ reader, its facade on the socket link to the simulated
// reader over loopback TCP.
class ReaderManagerDezRequests : public test::LinkFixture, public testing::ManagerEnvironment {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start(0).ok());
        registry.registerTransport(KLVTransportTypeSocket,
                                   [weak = std::weak_ptr(socket)] { return weak.lock(); });
        link = KLVCommandManager::create(registry, statistics);
        // The facade starts with no transport: the socket is chosen after it is made.
        facade = KLVPinPlusReader::create(link, statisticsOwner);
        link->setTransportType(KLVTransportTypeSocket);
        ASSERT_TRUE(socket->connectToIP("127.0.0.1", server.port()));
        ASSERT_TRUE(server.waitUntil([&] { return server.connected(); }, kPatience));
        auto made = environment();
        made.pinPlusReader = facade.get();
        makeManager(made);
        manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
    }
    void TearDown() override {
        socket->reset();
        settle();
    }

    struct Reply {
        int calls = 0;
        bool success = false;
        long code = -1;
        std::optional<Bytes> message;
        std::optional<Bytes> payload;
    };
    std::shared_ptr<Reply> request(const std::optional<Bytes>& command) {
        auto reply = std::make_shared<Reply>();
        manager->sendRequestToReader(command, 5.0,
                                     [reply](bool success, long code, std::optional<Bytes> message,
                                             std::optional<Bytes> payload) {
                                         EXPECT_TRUE(platform::mainQueue().isCurrent());
                                         ++reply->calls;
                                         reply->success = success;
                                         reply->code = code;
                                         reply->message = std::move(message);
                                         reply->payload = std::move(payload);
                                     });
        return reply;
    }

    dezsim::DezReader reader;
    dezsim::DezReaderServer server{reader};
    std::unique_ptr<KLVPinPlusReader> facade;
};

TEST_F(ReaderManagerDezRequests, AReadyCommandGoesToTheReaderAndItsReplyComesBackWithHeader) {
    const Bytes command =
        KLVCommand::commandWithPayload(
            KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags({0xCC, 0xC7}))
            ->dataWithGeneralHeader();
    auto reply = request(command);
    ASSERT_TRUE(loop.runUntil([&] { return reply->calls > 0; }));
    settle();
    EXPECT_EQ(reply->calls, 1);
    EXPECT_TRUE(reply->success);
    EXPECT_EQ(reply->code, 0);
    ASSERT_TRUE(reply->message);
    ASSERT_TRUE(reply->payload);
    // Status 0000, battery 85 %, terminal serial number 100000004217 (sent as four times it).
    const Bytes payload =
        platform::bytesFromHex("01 01 00 00 CC 01 55 C7 08 00 00 00 5D 21 DB E1 E4");
    EXPECT_EQ(platform::hexString(*reply->payload), platform::hexString(payload));
    ASSERT_EQ(reply->message->size(), 3 + payload.size());
    EXPECT_EQ((*reply->message)[0], 0x00);
    EXPECT_EQ((*reply->message)[1], payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), reply->message->begin() + 3));
}

TEST_F(ReaderManagerDezRequests, DisplayTextAndDeviceInformationGoThroughTheFacade) {
    std::optional<bool> shown;
    manager->sendDisplayText("Bitte Karte\neinstecken", 3.0, [&](bool ok) { shown = ok; });
    ASSERT_TRUE(loop.runUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(shown, true);

    std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> information;
    bool answered = false;
    manager->getDeviceInfoWithPayload(
        KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags({0xC7}),
        [&](auto info, std::optional<platform::Error> error) {
            EXPECT_FALSE(error);
            information = info;
            answered = true;
        });
    ASSERT_TRUE(loop.runUntil([&] { return answered; }));
    ASSERT_TRUE(information);
    EXPECT_EQ(information->terminalSerialNumber(), "100000004217");
}

} // namespace
} // namespace payment
