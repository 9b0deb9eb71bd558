#pragma once

#include "platform/audio/AudioSession.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/audio-reader-sim/ReaderJack.h"

#include <gtest/gtest.h>

#include <functional>

namespace ascsim {

// This machine with the emulated reader in its headset jack: an audio session whose sound
// device is the loopback's host end and whose route is the jack's, and a main queue on a
// virtual clock. The test's thread drives the loopback and the main queue together.
struct HostJackFixture : testing::Test {
    static constexpr size_t block = platform::audio::standardFramesPerBlock;

    // Plays the jack block by block, running the main queue between blocks, until `done`;
    // false when `maxBlocks` passed first.
    bool pump(const std::function<bool()>& done, size_t maxBlocks = 400) {
        for (size_t i = 0; i < maxBlocks; ++i) {
            loop.runPending();
            if (done()) {
                return true;
            }
            jack.loopback().advance(block);
        }
        loop.runPending();
        return done();
    }

    ReaderJack jack;
    platform::HeadlessLoop loop;
    platform::UserDefaults defaults{testing::TempDir() + "audio-reader-sim-defaults.json"};
    platform::audio::AudioSession session{jack.hostEnd(), jack.routeSource(), defaults};
};

} // namespace ascsim
