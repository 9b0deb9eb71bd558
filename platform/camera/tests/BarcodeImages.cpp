/*
 * Makes the pictures and file paths that the camera tests share. Frames are built in memory as
 * grey pixels, can be widened to RGB with padding, and reach disk through the same cairo
 * conversion that surfaceFromFrame() offers for drawing.
 */
#include "platform/camera/tests/BarcodeImages.h"

#include "platform/camera/VideoFrameSurface.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace platform::testing {

VideoFrame barcodeFrame(ZXing::BarcodeFormat format, const std::string& text, int width,
                        int height) {
    auto bits = ZXing::MultiFormatWriter(format).setMargin(20).encode(text, width, height);
    // Set modules become 0 and clear ones 255, so the first pixel, which lies in the margin, is
    // white.
    auto matrix = ZXing::ToMatrix<uint8_t>(bits);
    VideoFrame frame;
    frame.width = matrix.width();
    frame.height = matrix.height();
    frame.stride = frame.width;
    frame.pixels.assign(matrix.data(), matrix.data() + matrix.size());
    return frame;
}

VideoFrame blankFrame(int width, int height, uint8_t level) {
    VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.stride = width;
    frame.pixels.assign(static_cast<size_t>(width) * height, level);
    return frame;
}

VideoFrame toPaddedRgb(const VideoFrame& grey, int padding) {
    VideoFrame rgb;
    rgb.format = VideoFrame::Format::RGB24;
    rgb.width = grey.width;
    rgb.height = grey.height;
    rgb.stride = grey.width * 3 + padding;
    // The filler survives only in the padding, since the loop overwrites every picture byte. With
    // width 4 and padding 7 a row is 19 bytes, of which the last seven stay 0x5A.
    rgb.pixels.assign(static_cast<size_t>(rgb.stride) * rgb.height, 0x5A);
    for (int y = 0; y < grey.height; ++y) {
        for (int x = 0; x < grey.width; ++x) {
            uint8_t level = grey.pixels[static_cast<size_t>(y) * grey.stride + x];
            for (int c = 0; c < 3; ++c) {
                rgb.pixels[static_cast<size_t>(y) * rgb.stride + x * 3 + c] = level;
            }
        }
    }
    return rgb;
}

std::string testFilePath(const std::string& name) {
    // Null when no test is running, so this may be called only from inside a test.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto directory = std::filesystem::path(TILL_BINARY_DIR) / "camera-test-files" /
                     (std::string(info->test_suite_name()) + "." + info->name() + "." +
                      std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    return (directory / name).string();
}

void writePng(const VideoFrame& frame, const std::string& path) {
    auto surface = surfaceFromFrame(frame);
    // A failed assertion returns from this function only; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(surface);
    ASSERT_EQ(cairo_surface_write_to_png(surface.get(), path.c_str()), CAIRO_STATUS_SUCCESS);
}

} // namespace platform::testing
