#pragma once

#include "platform/camera/VideoFrame.h"
#include "platform/foundation/Result.h"

#include <string>

namespace platform {

// Reads a PNG file into a grey frame, the format the camera pipeline produces.
Result<VideoFrame> readPngFrame(const std::string& path);

} // namespace platform
