#pragma once

#include "platform/audio/AudioSession.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/audio-reader-sim/ReaderJack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace ascsim {

// A folder of this call alone: test binaries run side by side, and what one test keeps (keys,
// settings) must not reach the next.
inline std::filesystem::path uniquePath(const std::string& name) {
    static std::atomic<int> calls{0};
    return std::filesystem::path(testing::TempDir()) /
           ("audio-reader-sim-" + name + "-" + std::to_string(::getpid()) + "-" +
            std::to_string(calls++));
}

// A test's own folder, gone with the test.
struct ScratchFolder {
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path = uniquePath("test");
};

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

    ScratchFolder scratch;
    ReaderJack jack;
    platform::HeadlessLoop loop;
    platform::UserDefaults defaults{scratch.path / "defaults.json"};
    platform::audio::AudioSession session{jack.hostEnd(), jack.routeSource(), defaults};
};

} // namespace ascsim
