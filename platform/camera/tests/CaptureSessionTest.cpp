/*
 * Runs whole capture sessions without a camera: a still picture or a PNG file goes in, and the
 * tests watch what reaches the metadata delegate, the preview and the error handler. Results
 * arrive through the main queue, so a test has to run its HeadlessLoop before it looks at them.
 * ScannerSession holds the common setup, while the device tests at the end go through
 * defaultVideoDevice() instead.
 */
#include "platform/camera/CaptureSession.h"
#include "platform/camera/CameraError.h"
#include "platform/camera/GStreamerFrameSource.h"
#include "platform/camera/StillImageSource.h"
#include "platform/camera/VideoDevices.h"
#include "platform/camera/tests/BarcodeImages.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/tests/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using testing::barcodeFrame;
using testing::blankFrame;
using Type = CodeType;

const std::vector<Type> scannerTypes = {Type::EAN8, Type::EAN13, Type::PDF417};

class RecordingDelegate : public MetadataOutputDelegate {
public:
    void
    captureOutputDidOutputMetadataObjects(MetadataOutput&,
                                          const std::vector<MetadataObject>& objects) override {
        // Once a call comes in on another queue the flag stays false, so one check at the end
        // covers all reports.
        onMainQueue = onMainQueue && mainQueue().isCurrent();
        reports.push_back(objects);
    }
    std::vector<std::vector<MetadataObject>> reports;
    bool onMainQueue = true;
};

// A session as the scanner screen builds it: a still picture in place of the camera, one
// metadata output for the scanner's code kinds, results and preview on the main queue.
struct ScannerSession {
    explicit ScannerSession(VideoFrame picture)
        : source(std::make_shared<StillImageSource>(std::move(picture))) {
        EXPECT_TRUE(session.canAddInput(source));
        session.addInput(source);
        EXPECT_TRUE(session.canAddOutput(output));
        session.addOutput(output);
        output->setDelegate(delegate, mainQueue());
        output->setMetadataTypes(scannerTypes);
        session.setPreviewHandler(mainQueue(), [this](const VideoFrame& frame) {
            // The first pixel is enough to tell the test pictures apart: 128 for the blank frame,
            // 255 for the white margin of a barcode.
            previewed.push_back(frame.pixels.front());
        });
    }

    // The preview of a frame is queued after the codes found in it, so once the preview has
    // shown the frame every report about it has arrived too.
    bool waitForPreviews(size_t count) {
        // Counts previews since the session was made, not since the last call, so a second wait
        // has to ask for 2.
        return loop.runUntil([&] { return previewed.size() >= count; });
    }

    // Members are destroyed in reverse order. The session goes first, while the list its preview
    // handler writes to still exists, and the loop goes last.
    HeadlessLoop loop;
    std::shared_ptr<StillImageSource> source;
    std::shared_ptr<MetadataOutput> output = std::make_shared<MetadataOutput>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::vector<uint8_t> previewed;
    CaptureSession session;
};

TEST(CaptureSession, ReportsTheCodeInThePictureToTheDelegateOnTheMainQueue) {
    ScannerSession scanner(barcodeFrame(ZXing::BarcodeFormat::EAN13, "4006381333931"));
    ASSERT_TRUE(scanner.session.start());
    EXPECT_TRUE(scanner.session.isRunning());
    // start() only sets things going; the report comes in while the loop runs.
    ASSERT_TRUE(scanner.loop.runUntil([&] { return !scanner.delegate->reports.empty(); }));
    EXPECT_EQ(scanner.delegate->reports.front(),
              (std::vector<MetadataObject>{{Type::EAN13, "4006381333931"}}));
    EXPECT_TRUE(scanner.delegate->onMainQueue);
}

TEST(CaptureSession, EveryFrameWithTheCodeIsReported) {
    auto picture = barcodeFrame(ZXing::BarcodeFormat::EAN8, "96385074");
    ScannerSession scanner(picture);
    ASSERT_TRUE(scanner.session.start());
    // The first frame must be through before the second is pushed, because a waiting frame is
    // replaced by a newer one and the count could then stay at 1.
    ASSERT_TRUE(scanner.waitForPreviews(1));
    scanner.source->push(picture);
    ASSERT_TRUE(scanner.waitForPreviews(2));
    // The same code twice gives two reports: repeated reads are not merged.
    EXPECT_EQ(scanner.delegate->reports.size(), 2u);
}

TEST(CaptureSession, PicturesWithoutAnAskedForCodeAreNotReported) {
    ScannerSession scanner(blankFrame(320, 240, 128));
    ASSERT_TRUE(scanner.session.start());
    ASSERT_TRUE(scanner.waitForPreviews(1));
    scanner.source->push(barcodeFrame(ZXing::BarcodeFormat::QRCode, "table 4", 300, 300));
    ASSERT_TRUE(scanner.waitForPreviews(2));
    // Both pictures did pass through the session, so the empty report list below means that
    // nothing was found, not that nothing ran.
    EXPECT_EQ(scanner.previewed, (std::vector<uint8_t>{128, 255}));
    EXPECT_TRUE(scanner.delegate->reports.empty());
}

TEST(CaptureSession, DelegateThatHasGoneHearsNothing) {
    ScannerSession scanner(barcodeFrame(ZXing::BarcodeFormat::EAN13, "4006381333931"));
    std::weak_ptr<RecordingDelegate> gone = scanner.delegate;
    // Drops the only strong reference the test holds. If the output kept one of its own, the weak
    // pointer would not have expired below.
    scanner.delegate.reset();
    ASSERT_TRUE(scanner.session.start());
    ASSERT_TRUE(scanner.waitForPreviews(1));
    EXPECT_TRUE(gone.expired());
    // A missing delegate is no error: frames go on to the preview and the session keeps running.
    EXPECT_TRUE(scanner.session.isRunning());
}

TEST(CaptureSession, NothingArrivesAfterStopRunning) {
    auto picture = barcodeFrame(ZXing::BarcodeFormat::PDF417, "order 17");
    ScannerSession scanner(picture);
    ASSERT_TRUE(scanner.session.start());
    ASSERT_TRUE(scanner.loop.runUntil([&] { return !scanner.delegate->reports.empty(); }));
    // One picture is sent just before the stop and one after it. Neither may reach the delegate,
    // not even if the first is already on its way.
    scanner.source->push(picture);
    scanner.session.stop();
    scanner.source->push(picture);
    // Gives anything still queued the chance to arrive; without it the count below would prove
    // nothing.
    scanner.loop.runPending();
    EXPECT_FALSE(scanner.session.isRunning());
    EXPECT_FALSE(scanner.source->isRunning());
    // The single report is the one waited for before the stop.
    EXPECT_EQ(scanner.delegate->reports.size(), 1u);
}

TEST(CaptureSession, FailingInputStopsTheSessionAndReportsOnce) {
    ScannerSession scanner(blankFrame());
    std::vector<std::string> errors;
    scanner.session.setRuntimeErrorHandler(
        mainQueue(), [&](const Error& error) { errors.push_back(error.description); });
    ASSERT_TRUE(scanner.session.start());
    // Called on the source directly, as if the device had gone away while the session was running.
    scanner.source->fail(CameraError::make(CameraError::DeviceFailed, "unplugged"));
    ASSERT_TRUE(scanner.loop.runUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, (std::vector<std::string>{"unplugged"}));
    // The failure has to close both ends, the session as well as its source, without a call to
    // stop().
    EXPECT_FALSE(scanner.session.isRunning());
    EXPECT_FALSE(scanner.source->isRunning());
}

TEST(CaptureSession, StartFailsWithoutInputOrWithACameraThatWillNotOpen) {
    HeadlessLoop loop;
    CaptureSession empty;
    auto started = empty.start();
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().is(CameraError::domain, CameraError::NoCamera));

    CaptureSession session;
    // testFilePath() creates the directory but not the file, so there is no device to open. Adding
    // the input still works, and the error appears only at start().
    session.addInput(GStreamerFrameSource::camera(testing::testFilePath("video0")));
    started = session.start();
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().is(CameraError::domain, CameraError::DeviceFailed));
    EXPECT_FALSE(session.isRunning());
}

TEST(CaptureSession, TakesOneInputAndEachOutputOnce) {
    CaptureSession session;
    auto first = std::make_shared<StillImageSource>(blankFrame());
    auto output = std::make_shared<MetadataOutput>();
    EXPECT_FALSE(session.canAddInput(nullptr));
    session.addInput(first);
    // A valid source is refused merely because the session already has an input.
    EXPECT_FALSE(session.canAddInput(std::make_shared<StillImageSource>(blankFrame())));
    session.addOutput(output);
    EXPECT_FALSE(session.canAddOutput(output));
    // Outputs are limited by identity, not by number: a second, different output is welcome.
    EXPECT_TRUE(session.canAddOutput(std::make_shared<MetadataOutput>()));
}

TEST(MetadataOutput, KeepsOnlyTheTypesItCanRecognise) {
    MetadataOutput output;
    EXPECT_TRUE(output.metadataTypes().empty());
    // The value 99 matches none of the supported types. It is dropped without an error, and the
    // others keep the order in which they were given rather than that of supportedTypes().
    output.setMetadataTypes({Type::PDF417, static_cast<Type>(99), Type::EAN8});
    EXPECT_EQ(output.metadataTypes(), (std::vector<Type>{Type::PDF417, Type::EAN8}));
    EXPECT_EQ(MetadataOutput::supportedTypes(), scannerTypes);
}

// What the scanner screen does with the default device, with a picture standing in for the
// camera as the demo does it.
std::vector<MetadataObject> scanWithDefaultDevice() {
    HeadlessLoop loop;
    auto device = defaultVideoDevice();
    EXPECT_TRUE(device) << device.error().description;
    if (!device) {
        return {};
    }
    CaptureSession session;
    auto output = std::make_shared<MetadataOutput>();
    auto delegate = std::make_shared<RecordingDelegate>();
    session.addInput(*device);
    session.addOutput(output);
    output->setDelegate(delegate, mainQueue());
    output->setMetadataTypes(scannerTypes);
    EXPECT_TRUE(session.start());
    loop.runUntil([&] { return !delegate->reports.empty(); });
    session.stop();
    return delegate->reports.empty() ? std::vector<MetadataObject>{} : delegate->reports.front();
}

TEST(VideoDevices, ProviderStandsInForTheDefaultCamera) {
    auto path = testing::testFilePath("ean13.png");
    testing::writePng(barcodeFrame(ZXing::BarcodeFormat::EAN13, "5901234123457"), path);
    // The path is captured by value, so the stored function does not depend on the test's local
    // variable.
    setDefaultVideoDeviceProvider([path]() -> Result<std::shared_ptr<FrameSource>> {
        return std::shared_ptr<FrameSource>(GStreamerFrameSource::pngFile(path));
    });
    auto found = scanWithDefaultDevice();
    // The provider belongs to the whole process and outranks the environment variable, so it is
    // removed before the next test, and before the check.
    setDefaultVideoDeviceProvider({});
    EXPECT_EQ(found, (std::vector<MetadataObject>{{Type::EAN13, "5901234123457"}}));
}

TEST(VideoDevices, PictureNamedInTheEnvironmentStandsInForTheCamera) {
    auto path = testing::testFilePath("ean8.png");
    testing::writePng(barcodeFrame(ZXing::BarcodeFormat::EAN8, "96385074"), path);
    // The lambda limits the variable to the scan: it is set before defaultVideoDevice() reads it,
    // and its guard is gone by the time the result is compared.
    auto found = [&] {
        test::ScopedEnvironment picture{{cameraImageVariable, path}};
        return scanWithDefaultDevice();
    }();
    EXPECT_EQ(found, (std::vector<MetadataObject>{{Type::EAN8, "96385074"}}));
}

} // namespace
} // namespace platform
