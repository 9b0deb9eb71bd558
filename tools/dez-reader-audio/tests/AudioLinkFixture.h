#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkFixture.h"
#include "payment/ReaderManager/PinPlusReader/tests/LinkTime.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerPPCom.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/dez-reader-audio/DezReaderAudioFrontEnd.h"
#include "tools/dez-reader-sim/DezReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace payment::test {

// The link layer on the Manchester audio transport, on the host end of a sample loopback whose
// reader end carries the simulated DEZ+ reader. The test thread drives the cable block by block
// and lets virtual time pass only when the line and the link's queues have nothing to do.
class AudioLinkFixture : public ::testing::Test {
protected:
    static constexpr size_t kBlock = platform::audio::standardFramesPerBlock;
    // One second of audio with nothing happening before time may jump to the next timer.
    static constexpr int kQuietBlocks = 100;

    void SetUp() override {
        service = KLVManchesterCommunicationService::create(session);
        modem = KLVAudioManagerPPCom::create(session, service);
        KLVAudioManagerPPCom::registerWith(*registry, modem);
        link = KLVCommandManager::create(registry, statistics);
        link->setTransportType(KLVTransportTypeAudioPPCom);
        ASSERT_TRUE(frontEnd.start());
    }

    void TearDown() override {
        frontEnd.stop();
        link->resetCommandManager();
        settle();
        modem->stopAudio();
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

    bool quiet() {
        return service->isIdle() && frontEnd.isQuiet() && link->state() != KLVCommandManager::Idle;
    }

    // False when `done` does not hold within `maxFrames` of audio.
    bool drive(const std::function<bool()>& done, size_t maxFrames = 44100 * 1200) {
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
        ("audio-link-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".json");
    platform::UserDefaults defaults{defaultsFile};
    platform::audio::SampleLoopback loopback;
    std::shared_ptr<platform::audio::TestRouteSource> routes =
        std::make_shared<platform::audio::TestRouteSource>(platform::audio::AudioRoute::headset());
    platform::audio::AudioSession session{loopback.hostEnd(), routes, defaults};
    std::shared_ptr<KLVTransportRegistry> registry = std::make_shared<KLVTransportRegistry>();
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    dezsim::DezReader reader;
    dezsim::DezReaderAudioFrontEnd frontEnd{reader, loopback.deviceEnd()};
    std::shared_ptr<KLVManchesterCommunicationService> service;
    std::shared_ptr<KLVAudioManagerPPCom> modem;
    std::shared_ptr<KLVCommandManager> link;
};

} // namespace payment::test
