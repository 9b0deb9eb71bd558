#include "platform/audio/PortAudioBackend.h"
#include "platform/audio/PulseRouteSource.h"
#include "platform/audio/tests/PulseServer.h"
#include "platform/foundation/tests/ScopedEnvironment.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace platform::audio;

namespace {

// Polls `done` until it holds or a generous real-time limit has passed: the sound server runs
// on its own clock.
bool waitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A loaded machine can starve the sound server's client plug-in until it gives the stream up,
// which the backend reports as a device failure. The stream may be started again after that,
// as its users do; what is under test is the blocks, not the machine's scheduling.
bool streamUntil(DuplexStream& stream, const std::function<bool()>& done) {
    int restarts = 0;
    return waitFor([&] {
        if (!stream.isRunning() && restarts < 3 && stream.start().ok())
            ++restarts;
        return done();
    });
}

} // namespace

// The user's own folders, as a desktop session sets them, stay untouched: a test's server keeps
// its cookie and runtime files in a folder of its own.
TEST(PulseServer, KeepsItsFilesOutOfTheUsersFolders) {
    platform::test::TempDir user;
    {
        platform::test::ScopedEnvironment desktop;
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH"})
            desktop.set(name, user.path().string());
        test::PulseServer server;
        EXPECT_TRUE(server.isRunning()) << server.problem();
    }
    EXPECT_TRUE(std::filesystem::is_empty(user.path()));
}

TEST(PulseRouteSource, ReadsTheServersRouteAndReportsItsChanges) {
    test::PulseServer server;
    ASSERT_TRUE(server.isRunning()) << server.problem();
    auto source = PulseRouteSource::connect();
    ASSERT_TRUE(source.ok()) << source.error().description;

    // A silent output with no jack, and only its monitor to record from: no microphone.
    auto route = (*source)->currentRoute();
    EXPECT_EQ(route.outputs.size(), 1u);
    ASSERT_TRUE(route.inputs.has_value());
    EXPECT_TRUE(route.inputs->empty());
    EXPECT_FALSE(route.isValidForReader());

    std::mutex mutex;
    std::vector<RouteChange> changes;
    (*source)->setChangeHandler([&](const RouteChange& change) {
        std::lock_guard lock(mutex);
        changes.push_back(change);
    });
    ASSERT_TRUE(server.control({"load-module", "module-null-source", "source_name=mic"}));
    ASSERT_TRUE(server.control({"set-default-source", "mic"}));

    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return !changes.empty() && changes.back().currentRoute.inputs->size() == 1;
    }));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(changes.front().previousRoute.inputs->empty());
    EXPECT_EQ((*source)->currentRoute(), changes.back().currentRoute);
}

TEST(PortAudioBackend, StreamsThroughTheSoundServerInFixedBlocks) {
    test::PulseServer server;
    ASSERT_TRUE(server.isRunning()) << server.problem();
    std::atomic<int> inputs{0}, outputs{0};
    std::atomic<bool> wrongSize{false};
    StreamCallbacks callbacks;
    callbacks.input = [&](ConstAudioBlock block) {
        wrongSize = wrongSize || block.int16().size() != 256;
        ++inputs;
    };
    callbacks.output = [&](AudioBlock block) {
        wrongSize = wrongSize || block.int16().size() != 256;
        for (auto& sample : block.int16())
            sample = 1000;
        ++outputs;
    };

    auto stream = PortAudioBackend().openStream(StreamFormat::int16Mono(256), callbacks);
    ASSERT_TRUE(stream.ok()) << stream.error().description;
    ASSERT_TRUE((*stream)->start().ok());
    EXPECT_TRUE(streamUntil(**stream, [&] { return inputs >= 20 && outputs >= 20; }));
    (*stream)->stop();
    int stoppedAt = outputs;

    EXPECT_FALSE((*stream)->isRunning());
    EXPECT_FALSE(wrongSize);
    // Once stop has returned no callback runs: a restart begins counting from there.
    EXPECT_EQ(outputs, stoppedAt);
    ASSERT_TRUE((*stream)->start().ok());
    EXPECT_TRUE(streamUntil(**stream, [&] { return outputs >= stoppedAt + 5; }));
}
