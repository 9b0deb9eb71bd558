#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkFixture.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkTime.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerSonavex.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/dez-reader-audio/DezReaderSonavexFrontEnd.h"
#include "tools/dez-reader-sim/DezReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace payment::test {

// The link layer on the Sonavex transport, on the host end of a sample loopback whose reader
// end carries the simulated DEZ+ reader. The test thread drives the cable block by block and
// lets virtual time pass only when the line and the link have nothing to do.
class SonavexLinkFixture : public ::testing::Test {
protected:
    static constexpr size_t kBlock = platform::audio::standardFramesPerBlock;
    static constexpr int kQuietBlocks = 100;

    void SetUp() override {
        library = Sonavex::create(session);
        modem = KLVAudioManagerSonavex::create(session, library, "iPad2,1");
        KLVAudioManagerSonavex::registerWith(*registry, modem);
        link = KLVCommandManager::create(registry, statistics);
        link->setTransportType(KLVTransportTypeAudioSonavex);
        ASSERT_TRUE(frontEnd.start());
    }

    void TearDown() override {
        frontEnd.stop();
        link->resetCommandManager();
        settle();
        modem->stopAudio();
        // The library hands its observers' last references to the background queue: let the
        // modem go there while the audio session it observes still lives.
        modem.reset();
        library.reset();
        platform::globalQueue().sync([] {});
        std::filesystem::remove(defaultsFile);
    }

    std::shared_ptr<Answer> send(std::shared_ptr<KLVCommandPayload> payload, double timeout = 5) {
        auto answer = std::make_shared<Answer>();
        link->sendCommandWithPayload(std::move(payload), timeout,
                                     [answer](const std::shared_ptr<KLVCommand>& response,
                                              const std::optional<platform::Error>& error) {
                                         ++answer->calls;
                                         answer->done = true;
                                         answer->response = response;
                                         answer->error = error;
                                     });
        return answer;
    }

    void settle() { test::settle(*link); }

    bool quiet() { return library->graph().isIdle() && frontEnd.isQuiet(); }

    // False when `done` does not hold within `maxFrames` of audio.
    bool drive(const std::function<bool()>& done, size_t maxFrames = 44100 * 600) {
        int quietBlocks = 0;
        for (size_t frames = 0; !done(); frames += kBlock) {
            if (frames > maxFrames) {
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
    std::filesystem::path defaultsFile =
        std::filesystem::temp_directory_path() /
        ("sonavex-link-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".json");
    platform::UserDefaults defaults{defaultsFile};
    platform::audio::SampleLoopback loopback;
    std::shared_ptr<platform::audio::TestRouteSource> routes =
        std::make_shared<platform::audio::TestRouteSource>(platform::audio::AudioRoute::headset());
    platform::audio::AudioSession session{loopback.hostEnd(), routes, defaults};
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    dezsim::DezReader reader;
    dezsim::DezReaderSonavexFrontEnd frontEnd{reader, loopback.deviceEnd()};
    std::shared_ptr<Sonavex> library;
    std::shared_ptr<KLVAudioManagerSonavex> modem;
    std::shared_ptr<KLVCommandManager> link;
};

} // namespace payment::test
