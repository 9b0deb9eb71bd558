// Reader firmware updates keep the screen on through the desktop itself: the app's idle timer is
// handed to the application's idle inhibition, which the desktop's session manager (a mock on a
// private session bus) holds from the start of an update to its end, however it ends.
#include "payment/AudioReaderSDK/tests/FirmwareFileMaker.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/checkout/tests/readers/DezSocketReader.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/host/GtkIdleInhibitor.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/host/testing/InhibitingDesktop.h"
#include "platform/ui/IdleTimer.h"
#include "tools/audio-reader-sim/tests/PoweredReaderFixture.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

namespace payment {
namespace {

using platform::Bytes;
using platform::ui::IdleTimer;

// The application on a session bus of its own, where the desktop's session manager is a mock,
// with the app's idle timer installed as the application's idle inhibition, as the till does.
class DesktopSession final : public ::testing::Environment {
public:
    void SetUp() override {
        desktop_ = std::make_unique<platform::hosttest::InhibitingDesktop>(
            platform::hosttest::InhibitingDesktop::Service::SessionManager,
            "com.kelvo.till.FirmwareInhibitionTest");
        ASSERT_EQ(desktop_->failure(), "");
        inhibitor_ = std::make_unique<platform::GtkIdleInhibitor>(desktop_->application(), nullptr,
                                                                  "A card reader is being set up");
        inhibitor_->install();
    }
    void TearDown() override {
        inhibitor_.reset();
        desktop_.reset();
    }

    // What the desktop holds once it has answered the application's last ask (the asks do not
    // wait for their answers, and a grant arrives on the GTK loop).
    bool holdsIdle() const {
        platform::hosttest::runUntil(
            [&] { return inhibitor_->granted() == IdleTimer::isIdleTimerDisabled(); });
        return desktop_->holdsIdle();
    }

private:
    std::unique_ptr<platform::hosttest::InhibitingDesktop> desktop_;
    std::unique_ptr<platform::GtkIdleInhibitor> inhibitor_;
};
auto* const desktop =
    static_cast<DesktopSession*>(::testing::AddGlobalTestEnvironment(new DesktopSession));

// What the desktop held at each report of an update, the completion last.
void expectHeldToTheEnd(const std::vector<bool>& held, size_t releasedReports, bool heldBefore) {
    ASSERT_GT(held.size(), releasedReports + 1);
    EXPECT_EQ(std::count(held.begin(), held.end() - static_cast<long>(releasedReports), true),
              static_cast<long>(held.size() - releasedReports))
        << "the screen could blank during the update";
    for (size_t i = held.size() - releasedReports; i < held.size(); ++i) {
        EXPECT_EQ(held[i], heldBefore) << "report " << i << " of " << held.size();
    }
    EXPECT_EQ(desktop->holdsIdle(), heldBefore);
}

class DezFirmwareUpdate : public testing::ManagerEnvironmentFixture {
protected:
    void SetUp() override {
        dez.connect();
        auto made = environment();
        made.pinPlusReader = dez.facade.get();
        makeManager(made);
        manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
    }
    void TearDown() override {
        dez.socket->reset();
        loop.runPending();
        IdleTimer::setIdleTimerDisabled(false);
    }

    test::DezSocketReader dez;
};

TEST_F(DezFirmwareUpdate, TheDesktopKeepsTheScreenOnUntilTheUpdateEndsHoweverItEnds) {
    enum class End { Complete, Stopped, ChunkRefused, ReaderLost };
    const struct {
        const char* name;
        End end;
        bool heldBefore;
    } cases[] = {
        {"complete", End::Complete, false},
        {"stopped by the caller", End::Stopped, false},
        {"a chunk refused", End::ChunkRefused, false},
        {"complete while the set-up holds the screen", End::Complete, true},
        // Last: the link stays down.
        {"the reader lost", End::ReaderLost, false},
    };
    const Bytes firmware(1300, 0x5A);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dezsim::DezDevice device;
        if (c.end == End::ChunkRefused) {
            device.chunkStatus[1] = 0xFF01;
        }
        dez.reader.setDevice(device);
        IdleTimer::setIdleTimerDisabled(c.heldBefore);
        ASSERT_EQ(desktop->holdsIdle(), c.heldBefore);
        std::vector<bool> held;
        bool completed = false;
        std::optional<platform::Error> failure;
        manager->updateFirmwareWithSignature(
            Bytes{0x30, 0x45, 0x02}, firmware,
            [&](float progress, double, bool& stop) {
                held.push_back(desktop->holdsIdle());
                stop = c.end == End::Stopped && progress > 0;
                if (c.end == End::ReaderLost && progress > 0) {
                    dez.socket->reset();
                }
            },
            [&](const std::shared_ptr<KLVCommand>&, const std::optional<platform::Error>& error) {
                held.push_back(desktop->holdsIdle());
                completed = true;
                failure = error;
            });
        ASSERT_TRUE(loop.runUntil([&] { return completed; }));
        expectHeldToTheEnd(held, 1, c.heldBefore);
        EXPECT_EQ(failure.has_value(), c.end != End::Complete);
    }
}

struct AudioFirmwareUpdate : ascsim::PoweredReaderFixture, testing::ManagerEnvironment {
    AudioFirmwareUpdate() {
        auto made = environment();
        made.audioReader = driver;
        made.audioSession = &session;
        makeManager(made);
        manager->setSupportedReadersMask(ZUDReaderMaskDatecs);
        manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_A);
        // Past the settle time after the plug-in.
        loop.advance(std::chrono::seconds(2));
    }
    ~AudioFirmwareUpdate() override { IdleTimer::setIdleTimerDisabled(false); }
};

TEST_F(AudioFirmwareUpdate, TheDesktopKeepsTheScreenOnUntilTheUpdateEndsHoweverItEnds) {
    enum class End { Complete, Stopped, ReaderPulled };
    const struct {
        const char* name;
        End end;
        bool heldBefore;
    } cases[] = {
        {"complete", End::Complete, false},
        {"stopped by the caller", End::Stopped, false},
        {"complete while the walkthrough holds the screen", End::Complete, true},
        // Last: the reader stays out.
        {"the reader pulled", End::ReaderPulled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(manager->anyDatecsReaderIsPluggedIn());
        IdleTimer::setIdleTimerDisabled(c.heldBefore);
        std::vector<bool> held;
        std::optional<bool> updated;
        bool pulled = false;
        manager->updateDatecsReaderWithFirmware(
            test::firmwareFile({1, 3, 9, 1}, "SCR-A", 176, 300),
            [&](bool* stop, float progress, double) {
                held.push_back(desktop->holdsIdle());
                *stop = c.end == End::Stopped && progress > 0.0f;
                if (c.end == End::ReaderPulled && progress > 0.0f && !pulled) {
                    pulled = true;
                    jack.unplug();
                }
            },
            [&](bool success, std::optional<platform::Error>) {
                held.push_back(desktop->holdsIdle());
                updated = success;
            });
        ASSERT_TRUE(pumpUntil(
            [&] { return updated.has_value() && platform::globalQueueOutstandingTasks() == 0; }));
        EXPECT_EQ(updated, c.end == End::Complete);
        // The last report (the end) and the completion come after the release.
        expectHeldToTheEnd(held, 2, c.heldBefore);
    }
}

} // namespace
} // namespace payment
