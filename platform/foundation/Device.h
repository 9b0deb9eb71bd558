#pragma once

#include <mutex>
#include <string>

namespace platform {

enum class UserInterfaceIdiom { phone, pad };

// What the app asks about the machine it runs on.
class Device {
public:
    static Device& current();

    // The operating system's version: VERSION_ID of /etc/os-release ("0" when unknown).
    std::string systemVersion() const;
    void setSystemVersion(std::string version);

    // Phone while the window's shorter side is below 600 points, pad from there on.
    UserInterfaceIdiom userInterfaceIdiom() const;
    void setScreenSize(double width, double height);

private:
    Device();

    mutable std::mutex mutex_;
    std::string systemVersion_;
    double shorterSide_ = 768;
};

} // namespace platform
