/*
 * Holds the system version and the screen size for the whole process. The version is read from
 * disk once, when the device is first asked for; the setters can replace both later, and the mutex
 * lets different threads read and set them.
 */
#include "platform/foundation/Device.h"

#include <algorithm>
#include <fstream>

namespace platform {

namespace {

std::string osReleaseVersion() {
    std::ifstream in("/etc/os-release");
    std::string line;
    const std::string key = "VERSION_ID=";
    // The first line that starts with the key decides, and its quotes are removed:
    // VERSION_ID="22.04" gives 22.04. A file that cannot be opened yields no lines.
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
        return value.empty() ? "0" : value;
    }
    return "0";
}

} // namespace

Device::Device() : systemVersion_(osReleaseVersion()) {}

Device& Device::current() {
    static Device* device = new Device();
    return *device;
}

std::string Device::systemVersion() const {
    std::lock_guard lock(mutex_);
    return systemVersion_;
}

void Device::setSystemVersion(std::string version) {
    std::lock_guard lock(mutex_);
    systemVersion_ = std::move(version);
}

// Follows the width last set, so the answer can change while the app runs.
UserInterfaceIdiom Device::userInterfaceIdiom() const {
    std::lock_guard lock(mutex_);
    return width_ < 768 ? UserInterfaceIdiom::phone : UserInterfaceIdiom::pad;
}

void Device::setScreenSize(double width, double height) {
    std::lock_guard lock(mutex_);
    width_ = width;
    height_ = height;
}

double Device::screenWidth() const {
    std::lock_guard lock(mutex_);
    return width_;
}

double Device::screenHeight() const {
    std::lock_guard lock(mutex_);
    return height_;
}

} // namespace platform
