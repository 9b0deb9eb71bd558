/*
 * Opens streams through PortAudioBackend on whatever machine runs the tests, so expectations
 * branch on machineHasNoSound. The last test needs a silent machine: it plays a beep through
 * SoundPlayer and AudioSession while a log sink and a stderr capture collect what is printed.
 */
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/PortAudioBackend.h"
#include "platform/audio/PulseRouteSource.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/tests/CapturedStderr.h"
#include "platform/foundation/tests/TempDir.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace platform::audio;

namespace {

// No sound card and no sound server: nothing PortAudio could open.
bool machineHasNoSound() {
    // With an error code, exists returns false instead of throwing, so a path that cannot be
    // examined counts as no card. The sound server is tried only when the card folder is absent.
    std::error_code error;
    return !std::filesystem::exists("/dev/snd", error) && !PulseRouteSource::connect().ok();
}

// Static, so that the log sink can reach it without capturing anything. It outlives a single test
// and has to be cleared before use.
std::vector<std::string>& logged() {
    static std::vector<std::string> lines;
    return lines;
}

void writeBeep(const std::filesystem::path& path) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // 441 samples at 44100 Hz last 10 ms.
    std::vector<short> samples(441, 8000);
    sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

} // namespace

// CI machines have no sound card: there the backend must fail to open with a clean error;
// where there is sound, streams of both formats must open, start and stop.
TEST(PortAudioBackend, OpensTheSoundDeviceOrFailsCleanly) {
    PortAudioBackend backend;
    bool noSound = machineHasNoSound();
    for (const auto& format : {StreamFormat::int16Mono(), StreamFormat::float32Stereo(64)}) {
        auto stream = backend.openStream(format, {});
        if (noSound) {
            ASSERT_FALSE(stream.ok());
            EXPECT_TRUE(stream.error().is(AudioError::domain, AudioError::NoDevice))
                << stream.error().description;
            EXPECT_FALSE(stream.error().description.empty());
            // There is no stream to go on with, but the second format still has to fail in the
            // same way.
            continue;
        }
        ASSERT_TRUE(stream.ok()) << stream.error().description;
        EXPECT_EQ((*stream)->format(), format);
        auto started = (*stream)->start();
        if (started.ok()) {
            EXPECT_TRUE((*stream)->isRunning());
            (*stream)->stop();
        } else {
            // A device that opens may still refuse to start; then only the error's domain is
            // checked.
            EXPECT_EQ(started.error().domain, AudioError::domain);
        }
        // Holds on both paths: after the stop and after a start that failed.
        EXPECT_FALSE((*stream)->isRunning());
    }
}

TEST(PortAudioBackend, RefusesEmptyBlocks) {
    // The same error is expected with and without a sound device, so the block size has to be
    // judged before a missing device is reported.
    auto stream = PortAudioBackend().openStream(StreamFormat::int16Mono(0), {});
    ASSERT_FALSE(stream.ok());
    EXPECT_TRUE(stream.error().is(AudioError::domain, AudioError::BadFormat));
}

// The first beep finds that there is no device and says so in one line; the later ones fail
// the same way without a word, and the audio libraries print nothing of their own.
TEST(PortAudioBackend, WithoutADeviceSaysSoOnceOverSeveralBeeps) {
    if (!machineHasNoSound()) {
        GTEST_SKIP() << "this machine has a sound device";
    }
    platform::test::TempDir dir;
    writeBeep(dir / "beep.wav");
    platform::UserDefaults defaults(dir / "defaults.json");
    AudioSession session(std::make_shared<PortAudioBackend>(), std::make_shared<TestRouteSource>(),
                         defaults);
    auto player = SoundPlayer::create(dir / "beep.wav", session);
    ASSERT_TRUE(player.ok());
    // Cleared after the player is created, so that only lines logged by the plays are counted.
    logged().clear();
    platform::setLogSink([](std::string_view line) { logged().emplace_back(line); });
    // Catches what libraries write straight to stderr, which the log sink would not see.
    platform::test::CapturedStderr console(dir / "stderr.txt");

    std::vector<platform::Error> failures;
    for (int beep = 0; beep < 3; ++beep) {
        auto played = (*player)->play({});
        ASSERT_FALSE(played.ok());
        failures.push_back(played.error());
    }
    platform::setLogSink(nullptr);

    EXPECT_EQ(console.text(), "");
    for (const auto& failure : failures) {
        EXPECT_TRUE(failure.is(AudioError::domain, AudioError::NoDevice)) << failure.description;
        EXPECT_EQ(failure.description, failures.front().description);
    }
    const std::string reason = failures.front().description;
    // rfind from position 0 can match only at the start, so this tests the prefix; the ALSA text
    // after it is left open.
    EXPECT_EQ(reason.rfind("no sound device with both input and output (ALSA: ", 0), 0u) << reason;
    // Comparing the whole list proves that three failed beeps logged exactly one line, and that it
    // carries the same reason as the errors.
    EXPECT_EQ(logged(), std::vector<std::string>{"the till has no sound: " + reason +
                                                 "; it stays silent until it restarts"});
}
