/*
 * Checks the camera frame source, the video device search and the sound player with files and
 * directories the tests make themselves. Cases that must fail go through expectDeviceFailed; the
 * PNG cases start a pipeline and let a HeadlessLoop run the main queue until a frame arrives. The
 * loop has to exist before start is called, because its constructor clears the main queue and
 * binds it to the test's thread.
 */
#include "platform/camera/GStreamerFrameSource.h"
#include "platform/camera/BarcodeDecoder.h"
#include "platform/camera/CameraError.h"
#include "platform/camera/GStreamerSoundPlayer.h"
#include "platform/camera/VideoDevices.h"
#include "platform/camera/tests/BarcodeImages.h"
#include "platform/dispatch/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

// The failure has to come back as start's return value and through neither callback. ASSERT_FALSE
// leaves only this helper, so a caller's loop goes on with its next path.
void expectDeviceFailed(GStreamerFrameSource& source) {
    HeadlessLoop loop;
    bool heard = false;
    auto started = source.start(
        mainQueue(), [&](const VideoFrame&) { heard = true; }, [&](const Error&) { heard = true; });
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().is(CameraError::domain, CameraError::DeviceFailed))
        << started.error().description;
    EXPECT_FALSE(source.isRunning());
    // Runs whatever start may have posted, so that a late callback would still set heard.
    loop.runPending();
    EXPECT_FALSE(heard);
}

TEST(GStreamerFrameSource, CameraThatIsNotThereFailsToStartWithoutHanging) {
    auto directory = std::filesystem::path(testing::testFilePath("dev"));
    std::filesystem::create_directories(directory);
    // The directory exists but video0 is never made in it, so only the node is missing.
    auto camera = GStreamerFrameSource::camera((directory / "video0").string());
    expectDeviceFailed(*camera);
}

TEST(GStreamerFrameSource, DeviceNodeThatIsNotACameraFailsToStart) {
    auto camera = GStreamerFrameSource::camera("/dev/null");
    expectDeviceFailed(*camera);
}

TEST(GStreamerFrameSource, PngFileThatIsMissingOrNotAnImageFailsToStart) {
    auto garbage = testing::testFilePath("garbage.png");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // source opens the file.
    std::ofstream(garbage) << "this is not a picture";
    for (const auto& path : {testing::testFilePath("missing.png"), garbage}) {
        SCOPED_TRACE(path);
        expectDeviceFailed(*GStreamerFrameSource::pngFile(path));
    }
}

TEST(GStreamerFrameSource, PngFileGoesThroughThePipelineAsGreyFrames) {
    HeadlessLoop loop;
    // GStreamer pads 8-bit grey rows to a multiple of four bytes by default, and neither 397 nor
    // 181 is one, so the pixel comparison below also covers the row stride.
    auto original = testing::barcodeFrame(ZXing::BarcodeFormat::EAN13, "4006381333931", 397, 181);
    auto path = testing::testFilePath("ean13.png");
    testing::writePng(original, path);
    auto source = GStreamerFrameSource::pngFile(path);

    std::optional<VideoFrame> first;
    ASSERT_TRUE(source->start(
        mainQueue(),
        [&](const VideoFrame& frame) {
            // Keeps the first frame only, so the checks look at one fixed frame however many
            // arrive before stop.
            if (!first) {
                first = frame;
            }
        },
        [](const Error& error) { ADD_FAILURE() << error.description; }));
    ASSERT_TRUE(loop.runUntil([&] { return first.has_value(); }));
    source->stop();

    EXPECT_EQ(first->format, VideoFrame::Format::Gray8);
    EXPECT_EQ(first->width, original.width);
    EXPECT_EQ(first->height, original.height);
    EXPECT_EQ(first->pixels, original.pixels);
    auto found = BarcodeDecoder({CodeType::EAN13}).decode(*first);
    EXPECT_EQ(found, (std::vector<MetadataObject>{{CodeType::EAN13, "4006381333931"}}));
}

TEST(GStreamerFrameSource, StopsAndStartsAgain) {
    HeadlessLoop loop;
    auto path = testing::testFilePath("blank.png");
    testing::writePng(testing::blankFrame(64, 48), path);
    auto source = GStreamerFrameSource::pngFile(path);
    for (int round = 0; round < 2; ++round) {
        // Counted afresh in each round, so the second start must deliver a frame of its own.
        int frames = 0;
        ASSERT_TRUE(source->start(mainQueue(), [&](const VideoFrame&) { ++frames; }, {}));
        ASSERT_TRUE(loop.runUntil([&] { return frames > 0; }));
        source->stop();
        EXPECT_FALSE(source->isRunning());
    }
}

TEST(VideoDevices, FindsVideoNodesInNumberOrder) {
    auto directory = std::filesystem::path(testing::testFilePath("dev"));
    std::filesystem::create_directories(directory);
    // Sorted as text, video10 would come before video2. The other four names are not "video"
    // followed by a number and must be left out.
    for (const char* name : {"video10", "video2", "vbi0", "videox", "video", "media0"}) {
        std::ofstream(directory / name);
    }
    EXPECT_EQ(videoDevicePaths(directory.string()),
              (std::vector<std::string>{(directory / "video2").string(),
                                        (directory / "video10").string()}));
    // A directory that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(videoDevicePaths((directory / "absent").string()).empty());
}

TEST(VideoDevices, MachineWithoutCameraHasNoDefaultDevice) {
    if (!videoDevicePaths().empty()) {
        GTEST_SKIP() << "this machine has a video device";
    }
    auto device = defaultVideoDevice();
    ASSERT_FALSE(device);
    EXPECT_TRUE(device.error().is(CameraError::domain, CameraError::NoCamera));
}

TEST(GStreamerSoundPlayer, BeepReturnsAtOnceAndNeverHangsThePlayer) {
    GStreamerSoundPlayer player;
    // There is nothing to assert: the test passes when both calls and the player's destructor
    // return.
    player.playSystemSound(SystemSound::vibration);
    player.playSystemSound(SystemSound::vibration);
}

} // namespace
} // namespace platform
