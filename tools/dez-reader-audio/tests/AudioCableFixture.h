#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkFixture.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkTime.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/dez-reader-sim/DezReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace payment::test {

// The link layer on one of the audio modems, on the host end of a sample loopback whose reader
// end carries the simulated DEZ+ reader through `FrontEnd`. The test thread drives the cable
// block by block and lets virtual time pass only when the line, the modem and the link have
// nothing to do. A fixture of one modem makes the modem, registers it, then calls `startLink`.
template <class FrontEnd> class AudioCableFixture : public ::testing::Test {
protected:
    static constexpr size_t kBlock = platform::audio::standardFramesPerBlock;
    // One second of audio with nothing happening before time may jump to the next timer.
    static constexpr int kQuietBlocks = 100;

    // `name` keeps the defaults files of fixtures running at once apart; `maxFrames` is how
    // much audio a `drive` may take by default.
    AudioCableFixture(const std::string& name, size_t maxFrames)
        : defaultsFile(std::filesystem::temp_directory_path() /
                       (name + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".json")),
          maxDriveFrames(maxFrames) {}

    // Whether the modem has nothing left to send or decode.
    virtual bool modemQuiet() = 0;

    void startLink(KLVTransportType type) {
        link = KLVCommandManager::create(registry, statistics);
        link->setTransportType(type);
        ASSERT_TRUE(frontEnd.start());
    }

    void stopLink() {
        frontEnd.stop();
        link->resetCommandManager();
        settle();
    }

    void TearDown() override { std::filesystem::remove(defaultsFile); }

    // Lets the modem go while the audio session it observes still lives. A route change or a
    // delivery under way holds it a moment longer and hands its last reference to the
    // background queue, where it then ends: wait there until it has.
    template <class Modem> void letModemGo(std::shared_ptr<Modem>& modem) {
        std::weak_ptr<Modem> gone = modem;
        modem.reset();
        link.reset();
        registry.reset();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!gone.expired() && std::chrono::steady_clock::now() < deadline) {
            platform::globalQueue().sync([] {});
        }
        platform::globalQueue().sync([] {});
        EXPECT_TRUE(gone.expired()) << "the modem outlived its test";
    }

    std::shared_ptr<Answer> send(std::shared_ptr<KLVCommandPayload> payload, double timeout = 5) {
        auto answer = std::make_shared<Answer>();
        link->sendCommandWithPayload(std::move(payload), timeout, recordInto(answer));
        return answer;
    }

    void settle() { test::settle(*link); }

    bool quiet() { return modemQuiet() && frontEnd.isQuiet(); }

    // False when `done` does not hold within `maxFrames` of audio.
    bool drive(const std::function<bool()>& done, size_t maxFrames = 0) {
        size_t limit = maxFrames ? maxFrames : maxDriveFrames;
        int quietBlocks = 0;
        for (size_t frames = 0; !done(); frames += kBlock) {
            if (frames > limit) {
                return false;
            }
            loopback.advance(kBlock);
            settle();
            quietBlocks = quiet() ? quietBlocks + 1 : 0;
            auto next = platform::mainQueue().nextDeadline();
            if (quietBlocks > kQuietBlocks && next) {
                loop.virtualClock()->set(std::max(*next, loop.virtualClock()->now()));
                settle();
                quietBlocks = 0;
            }
        }
        return true;
    }

    platform::HeadlessLoop loop;
    std::filesystem::path defaultsFile;
    size_t maxDriveFrames;
    platform::UserDefaults defaults{defaultsFile};
    platform::audio::SampleLoopback loopback;
    std::shared_ptr<platform::audio::TestRouteSource> routes =
        std::make_shared<platform::audio::TestRouteSource>(platform::audio::AudioRoute::headset());
    platform::audio::AudioSession session{loopback.hostEnd(), routes, defaults};
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    dezsim::DezReader reader;
    FrontEnd frontEnd{reader, loopback.deviceEnd()};
    std::shared_ptr<KLVCommandManager> link;
};

} // namespace payment::test
