/*
 * Sends the manager's requests to a simulated DEZ+ reader over a loopback TCP connection and
 * checks what comes back to the caller. A request passes from the manager through the facade and
 * the command link to the socket, and the reader's server answers on the other end. Answers arrive
 * on the main queue, so a test starts a request and then runs the loop until its completion has
 * been heard. Ready-made command bytes, display text, device information and firmware updates take
 * this same path.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkFixture.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "platform/ui/IdleTimer.h"
#include "tools/dez-reader-sim/DezReader.h"
#include "tools/dez-reader-sim/DezReaderServer.h"

#include <algorithm>

namespace payment {
namespace {

using platform::Bytes;

// An upper limit for waiting on the server: the wait ends as soon as its condition holds, so a
// large value costs nothing when things go well.
constexpr std::chrono::milliseconds kPatience(10000);

// The manager of a merchant with a DEZ+ reader, its facade on the socket link to the simulated
// reader over loopback TCP.
class ReaderManagerDezRequests : public test::LinkFixture, public testing::ManagerEnvironment {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port, which server.port() then tells, so test
        // processes running side by side do not compete for one.
        ASSERT_TRUE(server.start(0).ok());
        registry.registerTransport(KLVTransportTypeSocket,
                                   [weak = std::weak_ptr(socket)] { return weak.lock(); });
        link = KLVCommandManager::create(registry, statistics);
        // The facade starts with no transport: the socket is chosen after it is made.
        facade = KLVPinPlusReader::create(link, statisticsOwner);
        link->setTransportType(KLVTransportTypeSocket);
        ASSERT_TRUE(socket->connectToIP("127.0.0.1", server.port()));
        // The server notices the connection on its own side, so the set-up waits until it has done
        // so before the manager is made.
        ASSERT_TRUE(server.waitUntil([&] { return server.connected(); }, kPatience));
        auto made = environment();
        made.pinPlusReader = facade.get();
        makeManager(made);
        manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
    }
    void TearDown() override {
        // The link is closed while the fixture's members still exist, and settling lets the
        // answers to whatever was under way arrive before those members are destroyed.
        socket->reset();
        settle();
    }

    struct Reply {
        // Counted and not just flagged, so that a completion called twice is noticed. The code
        // starts at -1 because 0 is the value a successful answer brings.
        int calls = 0;
        bool success = false;
        long code = -1;
        std::optional<Bytes> message;
        std::optional<Bytes> payload;
    };
    // The completion shares ownership of the reply, so an answer that comes after the test has
    // given up still has a valid place to write to.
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
    // The loop stopped at the first answer; settling gives a second one the chance to arrive
    // before the calls are counted.
    settle();
    EXPECT_EQ(reply->calls, 1);
    EXPECT_TRUE(reply->success);
    EXPECT_EQ(reply->code, 0);
    ASSERT_TRUE(reply->message);
    ASSERT_TRUE(reply->payload);
    // Status 0000, battery 85 %, terminal serial number 100000004217 (sent as four times it).
    const Bytes payload =
        platform::bytesFromHex("01 01 00 00 CC 01 55 C7 08 00 00 00 5D 21 DB E1 E4");
    // CC 01 55 is tag, length and the value 0x55, which is 85. C7 08 is followed by eight bytes
    // with the value 0x5D21DBE1E4, or 400000016868, a quarter of which is 100000004217. Comparing
    // as hex text makes a mismatch readable.
    EXPECT_EQ(platform::hexString(*reply->payload), platform::hexString(payload));
    // The payload has 17 bytes, so the message has 20: a three-byte header whose second byte is
    // the length 17, then the same payload from offset 3.
    ASSERT_EQ(reply->message->size(), 3 + payload.size());
    EXPECT_EQ((*reply->message)[0], 0x00);
    EXPECT_EQ((*reply->message)[1], payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), reply->message->begin() + 3));
}

TEST_F(ReaderManagerDezRequests, DisplayTextAndDeviceInformationGoThroughTheFacade) {
    std::optional<bool> shown;
    // The line break within the text is part of the request, and success is the single thing the
    // completion reports.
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
    // The facade hands over the parsed number, already divided by four and turned into text,
    // unlike the raw payload of the ready-made command.
    EXPECT_EQ(information->terminalSerialNumber(), "100000004217");
}

// A firmware update keeps the screen on from the signature to the completion and gives the idle
// timer back as it found it, however the update ends.
TEST_F(ReaderManagerDezRequests, AFirmwareUpdateHoldsTheIdleTimerUntilItEndsHoweverItEnds) {
    using platform::ui::IdleTimer;
    enum class End { Complete, Stopped, ChunkRefused, ReaderLost };
    const struct {
        const char* name;
        End end;
        bool heldBefore;
    } cases[] = {
        {"complete", End::Complete, false},
        {"stopped by the caller", End::Stopped, false},
        {"a chunk refused", End::ChunkRefused, false},
        {"complete while the set-up holds the timer", End::Complete, true},
        // Last: the link stays down.
        {"the reader lost", End::ReaderLost, false},
    };
    const Bytes firmware(1300, 0x5A);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each round, so that the chunk status set for one case does not refuse a
        // chunk in the next.
        dezsim::DezDevice device;
        if (c.end == End::ChunkRefused) {
            device.chunkStatus[1] = 0xFF01;
        }
        reader.setDevice(device);
        // Set before the update begins, since this is the state that the update has to give back.
        IdleTimer::setIdleTimerDisabled(c.heldBefore);
        std::vector<bool> heldDuringUpdate;
        int completions = 0;
        std::optional<platform::Error> failure;
        manager->updateFirmwareWithSignature(
            Bytes{0x30, 0x45, 0x02}, firmware,
            [&](float progress, double, bool& stop) {
                heldDuringUpdate.push_back(IdleTimer::isIdleTimerDisabled());
                stop = c.end == End::Stopped && progress > 0;
                if (c.end == End::ReaderLost && progress > 0) {
                    // Cutting the link from within a progress report makes sure that the update is
                    // under way when the reader is lost.
                    socket->reset();
                }
            },
            [&](const std::shared_ptr<KLVCommand>&, const std::optional<platform::Error>& error) {
                heldDuringUpdate.push_back(IdleTimer::isIdleTimerDisabled());
                ++completions;
                failure = error;
            });
        ASSERT_TRUE(loop.runUntil([&] { return completions > 0; }));
        // At least two progress reports and the completion, so that the checks below do not pass
        // on an almost empty record.
        ASSERT_GE(heldDuringUpdate.size(), 3u);
        EXPECT_EQ(heldDuringUpdate.back(), c.heldBefore) << "released before the completion";
        // The completion's entry is checked first and then taken off, which leaves the progress
        // reports alone. Each of those must have seen the timer held, including the last one.
        heldDuringUpdate.pop_back();
        EXPECT_EQ(std::count(heldDuringUpdate.begin(), heldDuringUpdate.end(), true),
                  static_cast<long>(heldDuringUpdate.size()));
        EXPECT_EQ(IdleTimer::isIdleTimerDisabled(), c.heldBefore);
        // A stop by the caller reaches the completion as an error, just as a refused chunk or a
        // lost link does; the completed updates bring none.
        EXPECT_EQ(failure.has_value(), c.end != End::Complete);
    }
    // The state is static and would carry over into later tests of the process.
    IdleTimer::setIdleTimerDisabled(false);
}

} // namespace
} // namespace payment
