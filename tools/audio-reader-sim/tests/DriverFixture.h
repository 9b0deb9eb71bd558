#pragma once

#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/keychain/FileKeychain.h"
#include "tools/audio-reader-sim/tests/AudioStreamPort.h"
#include "tools/audio-reader-sim/tests/HostJackFixture.h"

#include <future>
#include <optional>

namespace ascsim {

// Hears the plug notifications on the main queue.
struct PlugRecorder : payment::AudioSmartCardReaderDelegate {
    void readerDidPlugIn(payment::AudioSmartCardReader&) override { ++plugIns; }
    void readerDidUnplug(payment::AudioSmartCardReader&) override { ++unplugs; }
    int plugIns = 0;
    int unplugs = 0;
};

// The driver on the audio stream of this machine, with the emulated reader in the jack. Audio
// and the virtual clock move together, one 10 ms block at a time, whenever a thread of the
// driver waits on the clock; while the driver only plays, audio moves alone, which makes the
// host's writes take no time but keeps every time-out measured against audio heard.
struct DriverFixture : HostJackFixture {
    static constexpr auto blockTime = std::chrono::milliseconds(10);

    DriverFixture() {
        driver->setDelegate(plugs);
        loop.runPending();
    }
    ~DriverFixture() override;

    // One block of audio, and of time when a driver thread waits on the clock.
    void step() {
        jack.loopback().advance(block);
        if (loop.virtualClock()->waiters() > 0) {
            loop.advance(blockTime);
        }
        loop.runPending();
    }

    bool pumpUntil(const std::function<bool()>& done, size_t maxBlocks = 20000) {
        for (size_t i = 0; i < maxBlocks; ++i) {
            if (done()) {
                return true;
            }
            step();
        }
        return done();
    }

    // Runs a blocking operation of the driver on a thread of its own while the jack plays.
    template <typename F> auto run(F operation, size_t maxBlocks = 20000) {
        auto future = std::async(std::launch::async, operation);
        EXPECT_TRUE(pumpUntil(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            maxBlocks));
        return future.get();
    }

    double seconds() const {
        return std::chrono::duration<double>(loop.now().time_since_epoch()).count();
    }

    std::shared_ptr<AudioStreamPort> port =
        std::make_shared<AudioStreamPort>(session, loop.virtualClock());
    std::shared_ptr<platform::FileKeychain> keychain = std::make_shared<platform::FileKeychain>(
        testing::TempDir() + "audio-reader-sim-keychain/keys.json");
    std::shared_ptr<payment::AudioSmartCardReader> driver = payment::AudioSmartCardReader::create(
        port, loop.virtualClock(), std::make_shared<payment::ASCKeyStore>(keychain));
    std::shared_ptr<PlugRecorder> plugs = std::make_shared<PlugRecorder>();
};

// The keep-alive thread may be in the middle of a write, which needs the jack to play.
inline DriverFixture::~DriverFixture() {
    driver->setDelegate(nullptr);
    run([this] { driver->powerOff(); });
    pumpUntil([this] { return !driver->isKeepAliveRunning(); });
}

} // namespace ascsim
