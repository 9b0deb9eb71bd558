// The desktop's picture sources: a still from the camera (a still image standing in for the
// device), the camera's absence and silence, and picture files read through the image loader.
#include "platform/host/HostImagePicker.h"
#include "platform/camera/CameraError.h"
#include "platform/camera/StillImageSource.h"
#include "platform/camera/VideoDevices.h"
#include "platform/ui/HeadlessHost.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform::host {
namespace {

using ui::ImagePickerSourceType;

// Rows are packed without padding: a 64 by 48 frame has a stride of 192 bytes and 9216 bytes of
// pixels, all of the one colour the test looks for later.
VideoFrame redFrame(int width, int height) {
    VideoFrame frame;
    frame.format = VideoFrame::Format::RGB24;
    frame.width = width;
    frame.height = height;
    frame.stride = width * 3;
    for (int i = 0; i < width * height; ++i) {
        frame.pixels.insert(frame.pixels.end(), {200, 30, 40});
    }
    return frame;
}

// A camera that starts and then shows nothing.
class SilentCamera : public FrameSource {
public:
    // Start reports success but drops both handlers, so neither a frame nor an error can ever come
    // from this camera. That leaves the time-out as the only thing that can end the pick.
    Result<void> start(Queue&, FrameHandler, ErrorHandler) override {
        running_ = true;
        return {};
    }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }

private:
    bool running_ = false;
};

class HostImagePickerTest : public ::testing::Test {
protected:
    // The provider is set for the whole program, not for one picker, so each test hands back an
    // empty one and its camera does not reach the next test.
    void TearDown() override { setDefaultVideoDeviceProvider({}); }

    // Picks and turns the loop until the answer came; `wait` moves the virtual clock first.
    std::optional<ui::Image::Ptr> pickFrom(ImagePickerSourceType source,
                                           Duration wait = Duration::zero()) {
        // Two levels of nothing: an empty optional means the pick has not answered yet, while a
        // null pointer inside it means the pick answered without a picture.
        std::optional<ui::Image::Ptr> answer;
        picker.pick(source, [&](ui::Image::Ptr image) { answer = image; });
        host.advance(wait);
        EXPECT_TRUE(host.runUntil([&] { return answer.has_value(); }));
        return answer;
    }

    // Declared before the picker so that it is built first and destroyed last; the picker never
    // outlives the loop the tests turn for it.
    ui::HeadlessHost host;
    HostImagePicker picker;
};

TEST_F(HostImagePickerTest, TheCameraGivesOneStillWhenThereIsOneAndNothingOtherwise) {
    setDefaultVideoDeviceProvider([]() -> Result<std::shared_ptr<FrameSource>> {
        return std::shared_ptr<FrameSource>(std::make_shared<StillImageSource>(redFrame(64, 48)));
    });
    EXPECT_TRUE(picker.isSourceTypeAvailable(ImagePickerSourceType::Camera));
    auto still = pickFrom(ImagePickerSourceType::Camera);
    ASSERT_TRUE(still && *still);
    EXPECT_EQ((*still)->pixelWidth(), 64);
    EXPECT_EQ((*still)->pixelHeight(), 48);
    auto pixel = (*still)->pixelAt(10, 10);
    EXPECT_EQ(std::tuple(pixel.r, pixel.g, pixel.b), std::tuple(200, 30, 40));

    // The same picker is asked again after the provider changed, so an availability remembered
    // from the first camera would fail here. The picture library has to stay available without a
    // camera.
    setDefaultVideoDeviceProvider([]() -> Result<std::shared_ptr<FrameSource>> {
        return CameraError::make(CameraError::NoCamera, "no camera");
    });
    EXPECT_FALSE(picker.isSourceTypeAvailable(ImagePickerSourceType::Camera));
    EXPECT_TRUE(picker.isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    auto none = pickFrom(ImagePickerSourceType::Camera);
    // The first check says that the callback ran at all, the second that it brought no picture.
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, nullptr);
}

TEST_F(HostImagePickerTest, ACameraThatShowsNothingEndsThePickAfterItsTimeOut) {
    // The test keeps its own reference, so it can still ask the camera whether it runs after the
    // pick is over.
    auto camera = std::make_shared<SilentCamera>();
    setDefaultVideoDeviceProvider([camera]() -> Result<std::shared_ptr<FrameSource>> {
        return std::shared_ptr<FrameSource>(camera);
    });
    std::optional<ui::Image::Ptr> answer;
    picker.pick(ImagePickerSourceType::Camera, [&](ui::Image::Ptr image) { answer = image; });
    // The clock stops 10 ms short of the limit, and the pending work is run so that an answer
    // given too early would show. The next 10 ms reach the limit exactly, which must be enough to
    // end the pick.
    host.advance(HostImagePicker::kCameraTimeout - std::chrono::milliseconds(10));
    host.runPending();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(camera->isRunning());
    host.advance(std::chrono::milliseconds(10));
    ASSERT_TRUE(host.runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, nullptr);
    // Ending the pick has to stop the device too, or the camera would stay on with nobody
    // watching.
    EXPECT_FALSE(camera->isRunning());
}

TEST_F(HostImagePickerTest, PictureFilesAreReadWhateverTheirFormat) {
    // The process id in the folder's name keeps test programs running side by side out of each
    // other's files.
    auto folder =
        std::filesystem::temp_directory_path() / ("host-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 30, 20);
    // The colour is packed as red, green, blue, alpha, so blue is 0xC0; this pixbuf has no alpha
    // channel and the last byte does not count.
    gdk_pixbuf_fill(pixbuf, 0x2060C0FF);
    for (const char* type : {"jpeg", "png"}) {
        SCOPED_TRACE(type);
        auto path = folder / (std::string("picture.") + type);
        ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), type, nullptr, nullptr));
        auto image = HostImagePicker::imageFromFile(path);
        ASSERT_TRUE(image);
        EXPECT_EQ((*image)->pixelWidth(), 30);
        EXPECT_EQ((*image)->pixelHeight(), 20);
        // JPEG is lossy, so blue may be off by up to 6 from 192, anything from 186 to 198; the
        // same tolerance serves the exact PNG.
        EXPECT_NEAR((*image)->pixelAt(15, 10).b, 0xC0, 6);
    }
    g_object_unref(pixbuf);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the loader opens the file. The name ends like a picture's, so only the content can
    // give it away.
    std::ofstream(folder / "notes.jpg") << "not a picture";
    EXPECT_FALSE(HostImagePicker::imageFromFile(folder / "notes.jpg"));
    EXPECT_FALSE(HostImagePicker::imageFromFile(folder / "missing.png"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace platform::host
