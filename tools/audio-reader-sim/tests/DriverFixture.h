#pragma once

#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/keychain/FileKeychain.h"
#include "tools/audio-reader-sim/tests/AudioStreamPort.h"
#include "tools/audio-reader-sim/tests/HostJackFixture.h"
#include "tools/audio-reader-sim/tests/OutputWatch.h"

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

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
// driver waits on the clock; while the driver only plays, audio moves alone. Before each block
// the driver's threads are let reach their next wait (on the clock or on the jack), so that a
// busy machine cannot let time run ahead of a thread that was woken but has not run yet.
struct DriverFixture : HostJackFixture {
    static constexpr auto blockTime = std::chrono::milliseconds(10);
    static constexpr size_t maxBlocks = 20000;

    DriverFixture() {
        port->setWriteObserver([this] { output->writeStarted(); });
        driver->setDelegate(plugs);
        loop.runPending();
    }
    ~DriverFixture() override;

    // One block of audio, and of time when a driver thread waits on the clock.
    void step() {
        letDriverWait();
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

    // Runs a blocking operation of the driver on a thread of its own; the test drives the jack.
    template <typename F> auto start(F operation) {
        ++operations_;
        std::shared_future result = std::async(std::launch::async, [this, operation] {
                                        struct Finished {
                                            std::atomic<int>& operations;
                                            ~Finished() { --operations; }
                                        } finished{operations_};
                                        return operation();
                                    }).share();
        // A test that ends early must not wait for the operation without playing the jack.
        unfinished_.push_back([result] {
            return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        return result;
    }

    template <typename Future> bool pumpUntilReady(Future& future, size_t maxBlocks = 20000) {
        return pumpUntil(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            maxBlocks);
    }

    // Plays the jack until the background queue has run all that was posted to it, such as the
    // reader's power-off at the end of a payment.
    bool drainBackgroundWork(size_t maxBlocks = 20000) {
        return pumpUntil([] { return platform::globalQueueOutstandingTasks() == 0; }, maxBlocks);
    }

    // Runs a blocking operation of the driver while the jack plays, and answers its result.
    template <typename F> auto run(F operation, size_t maxBlocks = 20000) {
        auto future = start(operation);
        EXPECT_TRUE(pumpUntilReady(future, maxBlocks));
        return future.get();
    }

    // Checks that `done` comes true between `earliest` and `latest` (virtual seconds): audio and
    // time move until `earliest` (it must not be true yet), then until `latest`, then only audio
    // moves, with time held, until it is, so a thread late on a busy machine is not blamed for it.
    bool happensBetween(const std::function<bool()>& done, double earliest, double latest) {
        for (size_t i = 0; seconds() < earliest && i < maxBlocks; ++i) {
            if (done()) {
                ADD_FAILURE() << "already at " << seconds() << ", before " << earliest;
                return false;
            }
            step();
        }
        for (size_t i = 0; seconds() < latest && !done() && i < maxBlocks; ++i) {
            step();
        }
        return withTimeHeld(done);
    }

    // Plays the jack with time held until `done`; false after 10 s of real time.
    bool withTimeHeld(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                return false;
            }
            jack.loopback().advance(block);
            loop.runPending();
            std::this_thread::yield();
        }
        return true;
    }

    double seconds() const {
        return std::chrono::duration<double>(loop.now().time_since_epoch()).count();
    }

    std::shared_ptr<OutputWatch> output = OutputWatch::install(session, jack.hostEnd());
    std::shared_ptr<AudioStreamPort> port =
        std::make_shared<AudioStreamPort>(session, loop.virtualClock());
    std::shared_ptr<platform::FileKeychain> keychain =
        std::make_shared<platform::FileKeychain>(scratch.path / "keys.json");
    std::shared_ptr<payment::AudioSmartCardReader> driver = payment::AudioSmartCardReader::create(
        port, loop.virtualClock(), std::make_shared<payment::ASCKeyStore>(keychain));
    std::shared_ptr<PlugRecorder> plugs = std::make_shared<PlugRecorder>();

private:
    // Waits, on the condition and never on time, until every running thread of the driver (an
    // operation started here, the keep-alive thread, the serial background queue where the
    // asynchronous operations run, the barcode scan loop) waits on the clock or on the jack: time
    // that moved while one of them still worked would let a time-out run out that the reader's
    // answer was meant to beat. Bounded, so that a thread blocked elsewhere slows the test down
    // instead of hanging it.
    void letDriverWait() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < giveUp) {
            const int running = operations_.load() + (driver->isKeepAliveRunning() ? 1 : 0) +
                                (driver->isBarcodeScanLoopRunning() ? 1 : 0) +
                                (platform::globalQueueOutstandingTasks() > 0 ? 1 : 0);
            // A writer whose samples have all been played is about to run, not waiting.
            const int writing = output->drained() ? 0 : port->writers();
            const auto waiting = loop.virtualClock()->waiters() + static_cast<size_t>(writing);
            if (waiting >= static_cast<size_t>(running)) {
                return;
            }
            std::this_thread::yield();
        }
    }

    std::atomic<int> operations_{0};
    std::vector<std::function<bool()>> unfinished_;
};

// The keep-alive thread may be in the middle of a write, which needs the jack to play.
inline DriverFixture::~DriverFixture() {
    for (const auto& finished : unfinished_) {
        pumpUntil(finished);
    }
    driver->setDelegate(nullptr);
    run([this] { driver->powerOff(); });
    pumpUntil([this] { return !driver->isKeepAliveRunning(); });
}

} // namespace ascsim
