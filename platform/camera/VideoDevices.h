#pragma once

#include "platform/camera/FrameSource.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr const char* cameraImageVariable = "TILL_CAMERA_IMAGE";

// The video capture devices of this machine: the device nodes "video<N>" in `directory`,
// in number order.
std::vector<std::string> videoDevicePaths(const std::string& directory = "/dev");

// The default video capture device as a frame source: the camera of the lowest-numbered device
// node, or the CameraError NoCamera when the machine has none. Opening the device happens when
// the source starts, so a node that cannot be opened fails there.
// When the environment names a PNG file in TILL_CAMERA_IMAGE, that picture stands in for the
// camera (demo runs and end-to-end tests of the app on machines without one).
Result<std::shared_ptr<FrameSource>> defaultVideoDevice();

// Replaces what defaultVideoDevice() returns, for tests and the demo (a still image in place of
// the camera); an empty function restores the real device.
using VideoDeviceProvider = std::function<Result<std::shared_ptr<FrameSource>>()>;
void setDefaultVideoDeviceProvider(VideoDeviceProvider provider);

} // namespace platform
