#pragma once

#include "platform/camera/VideoFrame.h"

#include <ZXing/BarcodeFormat.h>

#include <string>

namespace platform::testing {

// A grey frame showing `text` encoded as `format`, black on white with a quiet zone.
VideoFrame barcodeFrame(ZXing::BarcodeFormat format, const std::string& text, int width = 400,
                        int height = 200);
// A frame of one grey level and nothing in it.
VideoFrame blankFrame(int width = 320, int height = 240, uint8_t level = 128);
// The same picture as RGB with padded rows.
VideoFrame toPaddedRgb(const VideoFrame& grey, int padding);

// A file path in the build tree, unique to the calling test.
std::string testFilePath(const std::string& name);
// Writes the frame through the preview conversion, so reading it back checks both ways.
void writePng(const VideoFrame& frame, const std::string& path);

} // namespace platform::testing
