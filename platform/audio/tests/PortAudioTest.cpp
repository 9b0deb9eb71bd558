#include "platform/audio/AudioError.h"
#include "platform/audio/PortAudioBackend.h"
#include "platform/audio/PulseRouteSource.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform::audio;

namespace {

// No sound card and no sound server: nothing PortAudio could open.
bool machineHasNoSound() {
    std::error_code error;
    return !std::filesystem::exists("/dev/snd", error) && !PulseRouteSource::connect().ok();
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
            continue;
        }
        ASSERT_TRUE(stream.ok()) << stream.error().description;
        EXPECT_EQ((*stream)->format(), format);
        auto started = (*stream)->start();
        if (started.ok()) {
            EXPECT_TRUE((*stream)->isRunning());
            (*stream)->stop();
        } else {
            EXPECT_EQ(started.error().domain, AudioError::domain);
        }
        EXPECT_FALSE((*stream)->isRunning());
    }
}

TEST(PortAudioBackend, RefusesEmptyBlocks) {
    auto stream = PortAudioBackend().openStream(StreamFormat::int16Mono(0), {});
    ASSERT_FALSE(stream.ok());
    EXPECT_TRUE(stream.error().is(AudioError::domain, AudioError::BadFormat));
}
