/*
 * Chooses the frame source that serves as the default camera. An installed provider wins, then a
 * picture named in the environment, then the lowest-numbered device node. The provider is state
 * shared by the whole process, so it is read and replaced under a mutex.
 */
#include "platform/camera/VideoDevices.h"

#include "platform/camera/CameraError.h"
#include "platform/camera/GStreamerFrameSource.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {
namespace {

std::mutex providerMutex;
VideoDeviceProvider& provider() {
    static VideoDeviceProvider instance;
    return instance;
}

// The number of a "video<N>" node, or -1 for any other name.
int deviceNumber(const std::string& name) {
    constexpr std::string_view prefix = "video";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    int number = -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [end, error] = std::from_chars(first, last, number);
    // The digits must reach the end of the name: "video12" gives 12, while "video1a" stops at the
    // "a" and gives -1, as does a number too large for int.
    return error == std::errc() && end == last ? number : -1;
}

} // namespace

std::vector<std::string> videoDevicePaths(const std::string& directory) {
    std::vector<std::pair<int, std::string>> found;
    std::error_code error;
    // With the error code passed in, a directory that cannot be opened gives an empty range
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        int number = deviceNumber(entry.path().filename().string());
        if (number >= 0) {
            found.emplace_back(number, entry.path().string());
        }
    }
    // Pairs compare by number first, so video2 comes before video10; sorting the paths as text
    // would swap them.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [number, path] : found) {
        paths.push_back(std::move(path));
    }
    return paths;
}

Result<std::shared_ptr<FrameSource>> defaultVideoDevice() {
    VideoDeviceProvider override;
    {
        std::lock_guard lock(providerMutex);
        // Copied under the lock but called after it is released, so a provider may itself replace
        // the provider without a deadlock.
        override = provider();
    }
    if (override) {
        return override();
    }
    if (const char* image = std::getenv(cameraImageVariable); image != nullptr && *image != 0) {
        return std::shared_ptr<FrameSource>(GStreamerFrameSource::pngFile(image));
    }
    auto paths = videoDevicePaths();
    if (paths.empty()) {
        return CameraError::make(CameraError::NoCamera, "no video capture device on this machine");
    }
    return std::shared_ptr<FrameSource>(GStreamerFrameSource::camera(paths.front()));
}

void setDefaultVideoDeviceProvider(VideoDeviceProvider replacement) {
    std::lock_guard lock(providerMutex);
    provider() = std::move(replacement);
}

} // namespace platform
