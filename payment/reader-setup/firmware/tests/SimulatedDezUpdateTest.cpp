/*
 * Carries one firmware update from the query to the logged success, with simulation only at the
 * two ends: the server and the reader. SetUp builds the chain in order: web service login, reader
 * link, manager, then the process-wide reader access through which the screen reaches that
 * manager. The test hands the queried answer to the screen, taps start and checks what arrived on
 * the device. TearDown takes the shared access away and drains background work before the back end
 * goes.
 */
#include "payment/checkout/tests/ReaderManagerFixture.h"
#include "payment/checkout/tests/readers/DezSocketReader.h"
#include "payment/model/ZUDReaderMask.h"
#include "payment/reader-setup/firmware/KLVFirmwareReaderAccess.h"
#include "payment/reader-setup/firmware/KLVFirmwareUpdateManager.h"
#include "payment/reader-setup/firmware/KLVPinPlusFirmwareUpdateVC.h"
#include "payment/reader-setup/firmware/tests/support/DefaultServiceLogin.h"
#include "payment/reader-setup/firmware/tests/support/FirmwareRules.h"
#include "payment/reader-setup/firmware/tests/support/ScriptedReader.h"
#include "payment/webservice/tests/BackendFixture.h"

#include "platform/dispatch/GlobalQueue.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

// The firmware update screen on the real reader manager, talking to the simulated DEZ+ reader
// over loopback TCP, with the files and the quality log at the back-end double.
class SimulatedDezUpdateTest : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // The login replaces the double's rules with its own, so a test has to set its firmware
        // rules after SetUp.
        ASSERT_TRUE(
            logInDefaultService(backend(), [this](auto done) { return loop.runUntil(done); }));
        dez.connect();
        manager = harness.create(dez.facade.get(), nullptr);
        manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
        KLVPinPlusReaderConfiguration configuration;
        configuration.setTransportType(KLVTransportTypeSocket);
        manager->setReaderConfiguration(configuration);
        // Handing the configuration over restarts the facade's transport: connect again.
        const int links = dez.server.counters().connections;
        ASSERT_TRUE(dez.socket->connectToIP("127.0.0.1", dez.server.port()));
        // Being connected is not enough here, since the link from before the restart could still
        // count. One connection more than noted above proves that the new link has been accepted.
        ASSERT_TRUE(dez.server.waitUntil(
            [&] {
                return dez.server.connected() && dez.server.counters().connections == links + 1;
            },
            std::chrono::milliseconds(10000)));
        manager->setReaderState(ZUDReaderManagerReaderStatePluggedIn);
        // The screen finds its reader through this shared access, so it must be set before a
        // screen is used. The update manager is shared by the process too, and entries left by an
        // earlier test could otherwise answer this test's query.
        KLVFirmwareReaderAccess::setShared(readerManagerAccess(*manager));
        KLVFirmwareUpdateManager::sharedInstance().removeAllEntries();
    }

    void TearDown() override {
        KLVFirmwareReaderAccess::setShared(nullptr);
        // Download tasks may still run on the global queue. They have to finish while the loop and
        // the back-end double still exist.
        EXPECT_TRUE(loop.runUntil([] { return platform::globalQueueOutstandingTasks() == 0; }));
        BackendFixture::TearDown();
    }

    DezSocketReader dez;
    ManagerHarness harness;
    std::shared_ptr<ZUDReaderManager> manager;
};

TEST_F(SimulatedDezUpdateTest, OneFileIsInstalledOnTheReaderAndTheSuccessIsLogged) {
    backend().setRules(nlohmann::json::array(
        {oneFileFirmwareRule(1300), backenddouble::BackendDouble::resultRule("log", "ok")}));
    std::shared_ptr<KLVFirmwareUpdateInfo> info;
    KLVFirmwareUpdateManager::sharedInstance().getFirmwareUpdateForReader(
        ScriptedReader::dezReader(), KLVFirmwareUpdatePolicyAlwaysQuery,
        [&](auto answer, auto) { info = answer; });
    ASSERT_TRUE(loop.runUntil([&] { return info != nullptr; }));

    auto screen = KLVPinPlusFirmwareUpdateVC::viewControllerWithDefaultNib();
    screen->setFirmwareUpdateInfo(info);
    screen->view();
    screen->buttonTappedStart();
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateDownloadingFirmware);
    // The two failure states end the wait as well, so a failed update shows its actual state in
    // the check below instead of running into a timeout.
    ASSERT_TRUE(loop.runUntil([&] {
        return screen->updateState() == KLVFirmwareUpdateStateSuccess ||
               screen->updateState() == KLVFirmwareUpdateStateFailed ||
               screen->updateState() == KLVFirmwareUpdateStateReaderNotConnected;
    }));
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateSuccess);
    const auto device = dez.reader.device();
    EXPECT_EQ(device.firmwareSignature.size(), 256u);
    EXPECT_FALSE(device.firmwareChunks.empty());
    // The log call travels separately from the state change, so it is awaited rather than expected
    // at once.
    ASSERT_TRUE(loop.runUntil([&] { return !callsOf(backend(), "log").empty(); }));
    EXPECT_EQ(callsOf(backend(), "log")[0]["params"]["identifier"],
              "quality_indicator#pinplus#firmware_update#success");
}

} // namespace
} // namespace payment::test
