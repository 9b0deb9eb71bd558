/*
 * Tests the parts between a picture and its receiver one at a time: LatestDelivery with plain
 * integers, the PNG reader in a round trip through writePng(), and StillImageSource on top of
 * both. Handlers run only when the HeadlessLoop does, so what a test queues before running the
 * loop decides which values meet in the delivery.
 */
#include "platform/camera/BarcodeDecoder.h"
#include "platform/camera/CameraError.h"
#include "platform/camera/LatestDelivery.h"
#include "platform/camera/PngFrame.h"
#include "platform/camera/StillImageSource.h"
#include "platform/camera/VideoFrameSurface.h"
#include "platform/camera/tests/BarcodeImages.h"
#include "platform/dispatch/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platform {
namespace {

using testing::barcodeFrame;
using testing::blankFrame;

TEST(LatestDelivery, HandsOverOnlyTheNewestValueThatWaited) {
    HeadlessLoop loop;
    std::vector<int> seen;
    LatestDelivery<int> delivery;
    delivery.open(mainQueue(), [&](const int& value) { seen.push_back(value); });
    delivery.deliver(1);
    delivery.deliver(2);
    // Three values wait before the loop first runs, so 3 has replaced 1 and 2. The 4 is delivered
    // after that run and arrives on its own, which gives {3, 4}.
    delivery.deliver(3);
    loop.runPending();
    delivery.deliver(4);
    loop.runPending();
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

TEST(LatestDelivery, NothingQueuedArrivesAfterClose) {
    HeadlessLoop loop;
    int calls = 0;
    LatestDelivery<int> delivery;
    delivery.open(mainQueue(), [&](const int&) { ++calls; });
    delivery.deliver(1);
    // The value and the finish call both add to the same counter, so a count of 0 shows that
    // close() cancels either kind.
    delivery.finish([&] { ++calls; });
    delivery.close();
    // Delivering after the close has to be ignored, not queued for a later open().
    delivery.deliver(2);
    loop.runPending();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(delivery.isOpen());
}

TEST(LatestDelivery, FinishRunsOnceAndEndsTheDelivery) {
    HeadlessLoop loop;
    std::vector<int> seen;
    LatestDelivery<int> delivery;
    delivery.open(mainQueue(), [&](const int& value) { seen.push_back(value); });
    delivery.finish([&] { seen.push_back(-1); });
    // The first finish wins: its -1 is recorded, while the second call and the 5 delivered later
    // leave no trace.
    delivery.finish([&] { seen.push_back(-2); });
    loop.runPending();
    delivery.deliver(5);
    loop.runPending();
    EXPECT_EQ(seen, (std::vector<int>{-1}));
    EXPECT_FALSE(delivery.isOpen());
}

TEST(PngFrame, ReadsAPngAsGreyPixels) {
    auto original = barcodeFrame(ZXing::BarcodeFormat::EAN13, "4006381333931");
    auto path = testing::testFilePath("ean13.png");
    testing::writePng(original, path);
    auto frame = readPngFrame(path);
    ASSERT_TRUE(frame) << frame.error().description;
    EXPECT_EQ(frame->width, original.width);
    EXPECT_EQ(frame->height, original.height);
    // The buffers can be compared whole because the default width of 400 is a multiple of four, so
    // padding rows to four bytes adds nothing.
    EXPECT_EQ(frame->pixels, original.pixels);
}

TEST(PngFrame, RgbFrameComesBackAsItsGreyLevels) {
    auto original = barcodeFrame(ZXing::BarcodeFormat::EAN8, "96385074");
    auto path = testing::testFilePath("ean8.png");
    // Red, green and blue are equal in every pixel, so turning them back to grey must give the
    // original level. The five padding bytes in each row must not show up in the result.
    testing::writePng(testing::toPaddedRgb(original, 5), path);
    auto frame = readPngFrame(path);
    ASSERT_TRUE(frame) << frame.error().description;
    EXPECT_EQ(frame->pixels, original.pixels);
}

TEST(VideoFrameSurface, FrameThatIsNotWellFormedGivesNoSurface) {
    auto frame = blankFrame(4, 4);
    // A 4 by 4 grey frame needs 16 bytes; with 15 it is one short.
    frame.pixels.pop_back();
    EXPECT_FALSE(surfaceFromFrame(frame));
}

TEST(PngFrame, FileThatIsNotAPngIsABadImage) {
    auto path = testing::testFilePath("not-an-image.png");
    std::ofstream(path) << "GIF89a, or rather nothing at all";
    // One file exists with the wrong content and the other was not created; callers get the same
    // error code for both.
    for (const auto& candidate : {path, testing::testFilePath("missing.png")}) {
        auto frame = readPngFrame(candidate);
        ASSERT_FALSE(frame);
        EXPECT_TRUE(frame.error().is(CameraError::domain, CameraError::BadImage));
    }
}

TEST(StillImageSource, DeliversItsPictureOnTheGivenQueue) {
    HeadlessLoop loop;
    auto path = testing::testFilePath("pdf417.png");
    testing::writePng(barcodeFrame(ZXing::BarcodeFormat::PDF417, "order 17"), path);
    auto source = StillImageSource::fromPng(path);
    ASSERT_TRUE(source) << source.error().description;

    std::vector<MetadataObject> found;
    bool onMain = false;
    auto started = (*source)->start(mainQueue(),
                                    [&](const VideoFrame& frame) {
                                        // Recorded inside the handler, since only there does the
                                        // current queue tell where the frame was delivered.
                                        onMain = mainQueue().isCurrent();
                                        found = BarcodeDecoder({CodeType::PDF417}).decode(frame);
                                    },
                                    {});
    ASSERT_TRUE(started);
    EXPECT_TRUE((*source)->isRunning());
    ASSERT_TRUE(loop.runUntil([&] { return !found.empty(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(found, (std::vector<MetadataObject>{{CodeType::PDF417, "order 17"}}));
}

TEST(StillImageSource, PushedPicturesArriveOnlyWhileRunning) {
    HeadlessLoop loop;
    StillImageSource source(blankFrame(8, 8, 1));
    std::vector<uint8_t> levels;
    ASSERT_TRUE(source.start(
        mainQueue(), [&](const VideoFrame& frame) { levels.push_back(frame.pixels[0]); }, {}));
    // Lets the first picture arrive before the next is pushed; otherwise level 2 would take the
    // place of level 1 in the queue.
    loop.runPending();
    source.push(blankFrame(8, 8, 2));
    loop.runPending();
    source.stop();
    // This frame is well formed, so the only reason for level 3 to be missing is that the source
    // has stopped.
    source.push(blankFrame(8, 8, 3));
    loop.runPending();
    EXPECT_EQ(levels, (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(source.isRunning());
}

TEST(StillImageSource, RefusesAPictureWithoutPixelsAndASecondStart) {
    HeadlessLoop loop;
    // A default frame has width and height 0 and so is not well formed.
    StillImageSource empty{VideoFrame{}};
    // Empty handlers do no harm here, because the refusal comes before the delivery is opened.
    auto started = empty.start(mainQueue(), {}, {});
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().is(CameraError::domain, CameraError::BadImage));

    StillImageSource source(blankFrame());
    ASSERT_TRUE(source.start(mainQueue(), [](const VideoFrame&) {}, {}));
    // Refused although the loop has not run yet: the source counts as running from start(), not
    // from the first delivered frame.
    auto again = source.start(mainQueue(), [](const VideoFrame&) {}, {});
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is(CameraError::domain, CameraError::AlreadyRunning));
}

TEST(StillImageSource, FailureReachesTheErrorHandlerOnceAndEndsDelivery) {
    HeadlessLoop loop;
    StillImageSource source(blankFrame());
    std::vector<long> errors;
    ASSERT_TRUE(source.start(
        mainQueue(), [](const VideoFrame&) {},
        [&](const Error& error) { errors.push_back(error.code); }));
    source.fail(CameraError::make(CameraError::DeviceFailed, "unplugged"));
    // The first failure has already ended the delivery, so this one must not reach the handler.
    // Both carry the same code, so it is the length of the list that shows it.
    source.fail(CameraError::make(CameraError::DeviceFailed, "unplugged again"));
    loop.runPending();
    EXPECT_EQ(errors, (std::vector<long>{CameraError::DeviceFailed}));
    EXPECT_FALSE(source.isRunning());
}

} // namespace
} // namespace platform
