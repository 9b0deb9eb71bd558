#include "payment/AudioReaderSDK/ASCKeyStore.h"
#include "payment/AudioReaderSDK/ASCStreamPort.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/checkout/KLVEMVReaderStateMachine.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/checkout/tests/RecordingEMVDelegate.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/keychain/FileKeychain.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace payment {
namespace {

using test::RecordingEMVDelegate;
using test::RecordingStepController;

// A headset jack with a reader plugged in that never says a word: whatever the driver plays is
// taken, and nothing comes back.
class SilentJack final : public ASCStreamPort {
public:
    void open() override {}
    void close() override {}
    int64_t streamStatus() const override { return status_; }
    void setStreamStatus(int64_t status) override { status_ = status; }
    void setListener(Listener) override {}
    size_t read(std::span<uint8_t>) override { return 0; }
    long write(std::span<const uint8_t> bytes) override { return static_cast<long>(bytes.size()); }
    bool sendRawData(std::span<const int16_t>) override { return true; }

private:
    std::atomic<int64_t> status_ = kStatusOpen;
};

// The machine of an audio-reader merchant whose reader never answers the request to enter
// protected mode. The driver waits on a clock of its own, which only the end of the test moves,
// so that its own time-outs cannot stand in for the machine's.
class EMVRelayProtectedMode : public testing::ManagerEnvironmentFixture {
protected:
    void SetUp() override {
        auto made = environment();
        made.audioReader = driver;
        makeManager(made);
        manager->setSupportedReadersMask(ZUDReaderMaskDatecs);
        manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_B);
        payments = ZUDPaymentManager::create({manager.get(), nullptr, nullptr});
    }
    void TearDown() override {
        // The driver gives up once its clock moves; the background queue is free again after.
        auto drained = std::async(std::launch::async, [] { platform::globalQueue().sync([] {}); });
        while (drained.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            driverClock->set(driverClock->now() + std::chrono::hours(1));
            loop.runPending();
            std::this_thread::yield();
        }
        std::weak_ptr<KLVEMVReaderStateMachine> watched = machine;
        machine.reset();
        delegate->machineHeld.reset();
        EXPECT_TRUE(loop.runUntil([&] { return watched.expired(); }));
    }

    std::shared_ptr<platform::VirtualClock> driverClock =
        std::make_shared<platform::VirtualClock>();
    std::shared_ptr<AudioSmartCardReader> driver = AudioSmartCardReader::create(
        std::make_shared<SilentJack>(), driverClock,
        std::make_shared<ASCKeyStore>(
            std::make_shared<platform::FileKeychain>(folder / "keys.json")));
    std::shared_ptr<ZUDPaymentManager> payments;
    std::shared_ptr<RecordingStepController> controller =
        std::make_shared<RecordingStepController>();
    std::shared_ptr<RecordingEMVDelegate> delegate = std::make_shared<RecordingEMVDelegate>();
    std::shared_ptr<KLVEMVReaderStateMachine> machine;
};

TEST_F(EMVRelayProtectedMode, AReaderThatNeverAnswersEndsTheCheckoutAfterAMinute) {
    machine =
        KLVEMVReaderStateMachine::create(controller, delegate, "app-1", "checkout-1",
                                         {manager.get(), payments.get(), nullptr, &notifications});
    delegate->machineHeld = machine;
    // The driver waits for the reader: the request went out and the machine's minute runs.
    ASSERT_TRUE(loop.runUntil([&] { return driverClock->waiters() > 0; }));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"startActivityIndicator"});
    loop.advance(std::chrono::milliseconds(59990));
    EXPECT_TRUE(controller->insertions.empty());
    EXPECT_EQ(machine->state(), KLVEMVReaderStateReaderPluggedIn);

    loop.advance(std::chrono::milliseconds(10));
    ASSERT_TRUE(loop.runUntil([&] { return delegate->count("readerStateMachineDidExit") == 1; }));
    EXPECT_EQ(machine->state(), KLVEMVReaderStateFinished);
    // No transaction was opened: the warning kind of the failed screen.
    ASSERT_EQ(controller->insertions.size(), 1u);
    EXPECT_EQ(controller->insertions[0].firstScreenKey, "failed_transaction_screen");
    EXPECT_EQ(controller->insertions[0].screens[0]["supp_info"]["bundled_image_name"],
              "payment-warning");
}

} // namespace
} // namespace payment
